<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>AboutBox</name>
    <message>
        <source>About Kestro</source>
        <translation>关于 Kestro</translation>
    </message>
    <message>
        <source>Kestro %1
Configures cellular serial data units (DTU) over a serial port.

Qt %2 (built with Qt %3)
%4
Licence: %5
Language: %7

Settings file folder:
%6</source>
        <translation>Kestro %1
通过串口配置蜂窝串口数据终端（DTU）。

Qt %2（构建于 Qt %3）
%4
许可证：%5
语言：%7

设置文件所在文件夹：
%6</translation>
    </message>
</context>
<context>
    <name>EConvertError</name>
    <message>
        <source>&apos;%1&apos; is not a valid integer value.</source>
        <translation>&apos;%1&apos; 不是有效的整数值。</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
</context>
<context>
    <name>QLineEdit</name>
    <message>
        <source>&amp;Paste</source>
        <translation>粘贴(&amp;P)</translation>
    </message>
</context>
<context>
    <name>Reason</name>
    <message>
        <source>the port does not exist</source>
        <translation>串口不存在</translation>
    </message>
    <message>
        <source>no permission to use the port</source>
        <translation>无权使用该串口</translation>
    </message>
    <message>
        <source>no permission to use the port: join the group %1 (sudo usermod -aG %1 $USER), then log out and in again</source>
        <translation>无权使用该串口：请加入用户组 %1（sudo usermod -aG %1 $USER），然后注销并重新登录</translation>
    </message>
    <message>
        <source>another program holds the port</source>
        <translation>串口被其他程序占用</translation>
    </message>
    <message>
        <source>the port refused the line settings (system error %1)</source>
        <translation>串口不接受这些线路设置（系统错误 %1）</translation>
    </message>
    <message>
        <source>the port could not be opened with these settings</source>
        <translation>无法以这些设置打开串口</translation>
    </message>
    <message>
        <source>no answer to the switch command within %1 s: check the cable, the line speed and the switch command</source>
        <translation>%1 秒内切换命令无应答：请检查连线、波特率和切换命令</translation>
    </message>
    <message>
        <source>the unit answered the switch command after %1 s; it was sent the close request and is back in transmit mode</source>
        <translation>设备在 %1 秒后才应答切换命令；已向其发送关闭请求，设备已回到透传模式</translation>
    </message>
    <message>
        <source>no reply within %1 s</source>
        <translation>%1 秒内无应答</translation>
    </message>
    <message>
        <source>the reply stopped after %1 of %2 bytes</source>
        <translation>应答在收到 %2 字节中的 %1 字节后中断</translation>
    </message>
    <message>
        <source>the unit sent %1 of the %2 bytes expected</source>
        <translation>设备只发送了应有 %2 字节中的 %1 字节</translation>
    </message>
    <message>
        <source>no reply; %1 bytes of noise or bad frames were dropped</source>
        <translation>无应答；已丢弃 %1 字节的噪声或错误帧</translation>
    </message>
    <message>
        <source>the unit refused the record</source>
        <translation>设备拒绝了该参数</translation>
    </message>
    <message>
        <source>the port disappeared</source>
        <translation>串口已断开</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>已取消</translation>
    </message>
    <message>
        <source>not a usable remote port name: %1</source>
        <translation>不是可用的远程端口名：%1</translation>
    </message>
    <message>
        <source>the host of %1 is not known</source>
        <translation>无法解析 %1 的主机</translation>
    </message>
    <message>
        <source>%1 refused the connection: no server on that port</source>
        <translation>%1 拒绝连接：该端口上没有服务器</translation>
    </message>
    <message>
        <source>no connection to %1 within %2 s</source>
        <translation>%2 秒内未能连接到 %1</translation>
    </message>
    <message>
        <source>cannot reach %1 (%2)</source>
        <translation>无法访问 %1（%2）</translation>
    </message>
    <message>
        <source>the connection to %1 closed</source>
        <translation>与 %1 的连接已关闭</translation>
    </message>
    <message>
        <source>%1 sent what is not telnet: is it an RFC 2217 server? (socket:// is for a raw port)</source>
        <translation>%1 发送的不是 telnet 数据：它是 RFC 2217 服务器吗？（原始端口请用 socket://）</translation>
    </message>
    <message>
        <source>%1 refused binary transfer</source>
        <translation>%1 拒绝二进制传输</translation>
    </message>
    <message>
        <source>%1 sets no line settings (it refused RFC 2217): use socket:// for a raw port</source>
        <translation>%1 不设置线路参数（拒绝了 RFC 2217）：原始端口请用 socket://</translation>
    </message>
    <message>
        <source>the server did not take %1</source>
        <translation>服务器未接受 %1</translation>
    </message>
    <message>
        <source>%1 did not answer the line settings within %2 s: is it an RFC 2217 server?</source>
        <translation>%1 在 %2 秒内未应答线路设置：它是 RFC 2217 服务器吗？</translation>
    </message>
    <message>
        <source>%1 began a telnet subnegotiation and never ended it</source>
        <translation>%1 开始了 telnet 子协商但从未结束</translation>
    </message>
    <message>
        <source>an IPv6 address needs its closing &apos;]&apos;</source>
        <translation>IPv6 地址缺少结尾的 &apos;]&apos;</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an IPv6 address</source>
        <translation>&apos;%1&apos; 不是 IPv6 地址</translation>
    </message>
    <message>
        <source>the host needs a port: HOST:PORT</source>
        <translation>主机后需要端口：主机:端口</translation>
    </message>
    <message>
        <source>the host is missing: HOST:PORT</source>
        <translation>缺少主机：主机:端口</translation>
    </message>
    <message>
        <source>an IPv6 address goes in brackets: [%1]</source>
        <translation>IPv6 地址需放在方括号中：[%1]</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is neither an IPv4 address nor a host name</source>
        <translation>&apos;%1&apos; 既不是 IPv4 地址也不是主机名</translation>
    </message>
    <message>
        <source>the port after the host must be a number from 1 to 65535, not &apos;%1&apos;</source>
        <translation>主机后的端口必须是 1 到 65535 的数字，而不是 &apos;%1&apos;</translation>
    </message>
    <message>
        <source>odd parity</source>
        <translation>奇校验</translation>
    </message>
    <message>
        <source>even parity</source>
        <translation>偶校验</translation>
    </message>
    <message>
        <source>no parity</source>
        <translation>无校验</translation>
    </message>
    <message>
        <source>%1 bit/s</source>
        <translation>%1 bit/s</translation>
    </message>
    <message>
        <source>%1 data bits</source>
        <translation>%1 位数据位</translation>
    </message>
    <message>
        <source>1 stop bit</source>
        <translation>1 位停止位</translation>
    </message>
    <message>
        <source>2 stop bits</source>
        <translation>2 位停止位</translation>
    </message>
    <message>
        <source>%1: no such file</source>
        <translation>%1：文件不存在</translation>
    </message>
    <message>
        <source>%1: cannot be read%2</source>
        <translation>%1：无法读取%2</translation>
    </message>
    <message>
        <source>%1: %2 bytes; a parameter file holds %3</source>
        <translation>%1：%2 字节；参数文件应为 %3 字节</translation>
    </message>
    <message>
        <source>%1: cannot be written%2</source>
        <translation>%1：无法写入%2</translation>
    </message>
    <message>
        <source>the folder %1 cannot be made</source>
        <translation>无法创建文件夹 %1</translation>
    </message>
    <message>
        <source>no free name for it in %1</source>
        <translation>%1 中没有可用的文件名</translation>
    </message>
    <message>
        <source>%1 cannot be written</source>
        <translation>%1 无法写入</translation>
    </message>
    <message>
        <source>another program keeps the set log %1 locked</source>
        <translation>设置日志 %1 被其他程序锁定</translation>
    </message>
    <message>
        <source>the set log %1 cannot be written (%2)</source>
        <translation>设置日志 %1 无法写入（%2）</translation>
    </message>
    <message>
        <source>%1 has the columns of an earlier version: from now on the log is %2</source>
        <translation>%1 是旧版本的列格式：此后日志写入 %2</translation>
    </message>
</context>
<context>
    <name>SetReason</name>
    <message>
        <source>nothing was sent: </source>
        <translation>未发送任何数据：</translation>
    </message>
    <message>
        <source>the unit may have stored the record: Get to check</source>
        <translation>设备可能已保存参数：请读取以核对</translation>
    </message>
    <message>
        <source>what the unit holds could not be read first (%1)</source>
        <translation>无法先读取设备现有参数（%1）</translation>
    </message>
    <message>
        <source>the unit on %1 is SN %2; the values came from SN %3</source>
        <translation>%1 上的设备是 SN %2；这些参数来自 SN %3</translation>
    </message>
    <message>
        <source>the backup failed: %1</source>
        <translation>备份失败：%1</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>已取消</translation>
    </message>
    <message>
        <source>the port disappeared</source>
        <translation>串口已断开</translation>
    </message>
    <message>
        <source>no verdict came; reading back shows the unit stored the record</source>
        <translation>未收到应答；回读表明设备已保存参数</translation>
    </message>
    <message>
        <source>no verdict came; reading back shows the unit kept its earlier record</source>
        <translation>未收到应答；回读表明设备保留了原有参数</translation>
    </message>
    <message>
        <source>the unit holds other values: </source>
        <translation>设备中的参数不同：</translation>
    </message>
    <message>
        <source>no verdict came; </source>
        <translation>未收到应答；</translation>
    </message>
    <message>
        <source>the record could not be read back (%1)</source>
        <translation>无法回读参数（%1）</translation>
    </message>
    <message>
        <source>%1 %2 (sent %3)</source>
        <translation>%1 %2（已发送 %3）</translation>
    </message>
    <message>
        <source>%1; %2</source>
        <translation>%1；%2</translation>
    </message>
</context>
<context>
    <name>Status</name>
    <message>
        <source>Connecting DTU...</source>
        <translation>正在连接 DTU...</translation>
    </message>
    <message>
        <source>Connected DTU</source>
        <translation>已连接 DTU</translation>
    </message>
    <message>
        <source>connect DTU failed</source>
        <translation>连接 DTU 失败</translation>
    </message>
    <message>
        <source>Serial closed</source>
        <translation>串口已关闭</translation>
    </message>
    <message>
        <source>Get parameter...</source>
        <translation>正在读取参数...</translation>
    </message>
    <message>
        <source>Get parameter failed</source>
        <translation>读取参数失败</translation>
    </message>
    <message>
        <source>Get parameter success</source>
        <translation>读取参数成功</translation>
    </message>
    <message>
        <source>Set parameter...</source>
        <translation>正在设置参数...</translation>
    </message>
    <message>
        <source>Set parameter success</source>
        <translation>设置参数成功</translation>
    </message>
    <message>
        <source>Set parameter failed cause by device checksum</source>
        <translation>设置参数失败：设备校验未通过</translation>
    </message>
    <message>
        <source>Set parameter failed cause by timeout</source>
        <translation>设置参数失败：超时</translation>
    </message>
    <message>
        <source>Open serial failed</source>
        <translation>打开串口失败</translation>
    </message>
    <message>
        <source>Serial has opened</source>
        <translation>串口已打开</translation>
    </message>
    <message>
        <source>Invalid values, pls retry</source>
        <translation>参数值无效，请重试</translation>
    </message>
    <message>
        <source>All parameters have been set by default value.</source>
        <translation>所有参数已设为默认值。</translation>
    </message>
    <message>
        <source>Set parameter failed cause by read-back</source>
        <translation>设置参数失败：回读不一致</translation>
    </message>
    <message>
        <source>Set parameter not sent</source>
        <translation>设置参数未发送</translation>
    </message>
</context>
<context>
    <name>TChangeTracker</name>
    <message>
        <source>no baseline</source>
        <translation>无基准</translation>
    </message>
    <message>
        <source>%1 — %2</source>
        <translation>%1 — %2</translation>
    </message>
    <message>
        <source>no changes</source>
        <translation>无更改</translation>
    </message>
    <message>
        <source>1 change</source>
        <translation>1 处更改</translation>
    </message>
    <message>
        <source>%1 changes</source>
        <translation>%1 处更改</translation>
    </message>
    <message>
        <source>%1: Get to check</source>
        <translation>%1：请读取以核对</translation>
    </message>
    <message>
        <source>%1, perhaps set</source>
        <translation>%1，可能已设置</translation>
    </message>
</context>
<context>
    <name>TCompareDialog</name>
    <message>
        <source>Compare</source>
        <translation>比较</translation>
    </message>
    <message>
        <source>Choose file...</source>
        <translation>选择文件...</translation>
    </message>
    <message>
        <source>Revert all</source>
        <translation>全部还原</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Compare with file</source>
        <translation>与文件比较</translation>
    </message>
    <message>
        <source>Field</source>
        <translation>字段</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>还原</translation>
    </message>
    <message>
        <source>Not reverted: %1.</source>
        <translation>未还原：%1。</translation>
    </message>
    <message>
        <source>File %1</source>
        <translation>文件 %1</translation>
    </message>
    <message>
        <source>Baseline</source>
        <translation>基准</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>窗口</translation>
    </message>
    <message>
        <source>Sent</source>
        <translation>已发送</translation>
    </message>
    <message>
        <source>Read back</source>
        <translation>回读</translation>
    </message>
    <message>
        <source>%1 cannot be read as a parameter file</source>
        <translation>%1 无法作为参数文件读取</translation>
    </message>
    <message>
        <source>%1 (the window cannot hold %2)</source>
        <translation>%1（窗口无法容纳 %2）</translation>
    </message>
    <message>
        <source>%1 (the window&apos;s rules keep it otherwise)</source>
        <translation>%1（窗口的规则使其保持不同）</translation>
    </message>
    <message>
        <source>Baseline and window</source>
        <translation>基准与窗口</translation>
    </message>
    <message>
        <source>File and window</source>
        <translation>文件与窗口</translation>
    </message>
    <message>
        <source>Baseline and file</source>
        <translation>基准与文件</translation>
    </message>
    <message>
        <source>Sent and read back</source>
        <translation>已发送与回读</translation>
    </message>
    <message>
        <source>Nothing to compare yet: Get or Read from file gives the window a baseline; Choose file... compares with a file</source>
        <translation>尚无可比较的内容：读取或从文件读取可为窗口提供基准；“选择文件...”可与文件比较</translation>
    </message>
    <message>
        <source>No differences</source>
        <translation>无差异</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
</context>
<context>
    <name>TExchangeController</name>
    <message>
        <source>the window closes when the Set has ended</source>
        <translation>设置结束后窗口将关闭</translation>
    </message>
    <message>
        <source>the close request was sent (%1)</source>
        <translation>已发送关闭请求（%1）</translation>
    </message>
</context>
<context>
    <name>TExchangeStatus</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>End the exchange (%1)</source>
        <translation>结束本次通信（%1）</translation>
    </message>
    <message>
        <source>The record is on its way; the unit&apos;s verdict follows</source>
        <translation>参数正在发送；随后是设备的应答</translation>
    </message>
    <message>
        <source>000 of 000 bytes, 00 s left</source>
        <translation>000 字节中的 000 字节，剩余 00 秒</translation>
    </message>
    <message>
        <source>%1 of %2 bytes, %3 s left</source>
        <translation>%2 字节中的 %1 字节，剩余 %3 秒</translation>
    </message>
    <message>
        <source>%1; see Trace</source>
        <translation>%1；见“跟踪”</translation>
    </message>
    <message>
        <source>Send close request</source>
        <translation>发送关闭请求</translation>
    </message>
    <message>
        <source>A unit left in configuration mode (by a run that ended early) ignores the switch command: this sends it the close request alone, which brings it back to transmit mode. Only for such a unit: one in transmit mode passes the request on to its centres as data.</source>
        <translation>留在配置模式的设备（上次运行提前结束所致）不应答切换命令：此按钮只向它发送关闭请求，使它回到透传模式。仅用于这样的设备：处于透传模式的设备会把该请求当作数据转发给中心。</translation>
    </message>
</context>
<context>
    <name>TFieldControls</name>
    <message>
        <source>ticked</source>
        <translation>已勾选</translation>
    </message>
    <message>
        <source>unticked</source>
        <translation>未勾选</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Show the text</source>
        <translation>显示文字</translation>
    </message>
    <message>
        <source>Serial port not opened</source>
        <translation>串口未打开</translation>
    </message>
    <message>
        <source>Close anyway?</source>
        <translation>仍然关闭吗？</translation>
    </message>
    <message>
        <source>Read parameter file failed</source>
        <translation>读取参数文件失败</translation>
    </message>
    <message>
        <source>Replace them with the backup&apos;s values?</source>
        <translation>要用备份中的参数替换它们吗？</translation>
    </message>
    <message>
        <source>Backup restored into the window: Set puts it on the unit</source>
        <translation>备份已恢复到窗口：设置后写入设备</translation>
    </message>
    <message>
        <source>the window opened</source>
        <translation>窗口打开</translation>
    </message>
    <message>
        <source>Parameters changed since %1 have not been set or saved. %2</source>
        <translation>自%1以来更改的参数尚未设置或保存。%2</translation>
    </message>
    <message>
        <source>file %1</source>
        <translation>文件 %1</translation>
    </message>
    <message>
        <source>Invalid values, pls retry: %1</source>
        <translation>参数值无效，请重试：%1</translation>
    </message>
    <message>
        <source>Replace them with the unit&apos;s values?</source>
        <translation>要用设备中的参数替换它们吗？</translation>
    </message>
    <message>
        <source>Unable to write to .\kestro.ini</source>
        <translation>无法写入 .\kestro.ini</translation>
    </message>
    <message>
        <source>The line speed. For a socket:// port it is not set there: choose the speed the server&apos;s port runs at.</source>
        <translation>线路速率。对 socket:// 端口不在那里设置：请选择服务器端口所用的波特率。</translation>
    </message>
    <message>
        <source>Parameters changed since %1 may not have been set, and have not been saved. %2</source>
        <translation>自%1以来更改的参数可能尚未设置，且未保存。%2</translation>
    </message>
    <message>
        <source>Replace them with the stored record&apos;s values?</source>
        <translation>要用存档中的参数替换它们吗？</translation>
    </message>
    <message>
        <source>Stored record restored into the window: Set puts it on the unit</source>
        <translation>存档参数已恢复到窗口：设置后写入设备</translation>
    </message>
</context>
<context>
    <name>TForm1Design</name>
    <message>
        <source>Operate</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>Read from file</source>
        <translation>从文件读取</translation>
    </message>
    <message>
        <source>Save to file</source>
        <translation>保存到文件</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>默认值</translation>
    </message>
    <message>
        <source>Get</source>
        <translation>读取</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Serial</source>
        <translation>串口</translation>
    </message>
    <message>
        <source>Serial communication </source>
        <translation>串口通信</translation>
    </message>
    <message>
        <source>Baud rate</source>
        <translation>波特率</translation>
    </message>
    <message>
        <source>Data bit</source>
        <translation>数据位</translation>
    </message>
    <message>
        <source>Stop bit</source>
        <translation>停止位</translation>
    </message>
    <message>
        <source>Parity bit</source>
        <translation>校验位</translation>
    </message>
    <message>
        <source>NONE</source>
        <translation>无校验</translation>
    </message>
    <message>
        <source>ODD</source>
        <translation>奇校验</translation>
    </message>
    <message>
        <source>EVEN</source>
        <translation>偶校验</translation>
    </message>
    <message>
        <source>Serial package identification</source>
        <translation>串口分包</translation>
    </message>
    <message>
        <source>Command mode</source>
        <translation>命令模式</translation>
    </message>
    <message>
        <source>Max package length</source>
        <translation>最大包长</translation>
    </message>
    <message>
        <source>1~1024 bytes</source>
        <translation>1~1024 字节</translation>
    </message>
    <message>
        <source>Min interval between two package&apos;s</source>
        <translation>最小分包间隔</translation>
    </message>
    <message>
        <source>100~1000 ms</source>
        <translation>100~1000 毫秒</translation>
    </message>
    <message>
        <source>Debug information</source>
        <translation>调试信息</translation>
    </message>
    <message>
        <source>Debug level</source>
        <translation>调试级别</translation>
    </message>
    <message>
        <source>STATUS</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>DEBUG</source>
        <translation>调试</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>网络</translation>
    </message>
    <message>
        <source>Dial</source>
        <translation>拨号</translation>
    </message>
    <message>
        <source>User name</source>
        <translation>用户名</translation>
    </message>
    <message>
        <source>User pwd</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>Main DNS</source>
        <translation>首选 DNS</translation>
    </message>
    <message>
        <source>Second  DNS</source>
        <translation>备用 DNS</translation>
    </message>
    <message>
        <source>IP address</source>
        <translation>IP 地址</translation>
    </message>
    <message>
        <source>Domain name</source>
        <translation>域名</translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>间隔</translation>
    </message>
    <message>
        <source>0~255 minite</source>
        <translation>0~255 分钟</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>First center IP</source>
        <translation>中心 1 IP</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>Connection type</source>
        <translation>连接类型</translation>
    </message>
    <message>
        <source>Second center IP</source>
        <translation>中心 2 IP</translation>
    </message>
    <message>
        <source>Third center IP</source>
        <translation>中心 3 IP</translation>
    </message>
    <message>
        <source>Heartbeat</source>
        <translation>心跳</translation>
    </message>
    <message>
        <source>0~65535 second</source>
        <translation>0~65535 秒</translation>
    </message>
    <message>
        <source>Protocal</source>
        <translation>协议</translation>
    </message>
    <message>
        <source>Custom ID</source>
        <translation>自定义 ID</translation>
    </message>
    <message>
        <source>Device ID</source>
        <translation>设备 ID</translation>
    </message>
    <message>
        <source>Protocal select</source>
        <translation>协议选择</translation>
    </message>
    <message>
        <source>ID insert into package</source>
        <translation>在数据包中插入 ID</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>启用</translation>
    </message>
    <message>
        <source>position</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>0~24 byte</source>
        <translation>0~24 字节</translation>
    </message>
    <message>
        <source>Custom heartbeat package</source>
        <translation>自定义心跳包</translation>
    </message>
    <message>
        <source>Custom ack of hearbeat package</source>
        <translation>自定义心跳应答包</translation>
    </message>
    <message>
        <source>Work mode</source>
        <translation>工作模式</translation>
    </message>
    <message>
        <source>Mode select</source>
        <translation>模式选择</translation>
    </message>
    <message>
        <source>ONLINE</source>
        <translation>永久在线</translation>
    </message>
    <message>
        <source>WAKEUP</source>
        <translation>唤醒</translation>
    </message>
    <message>
        <source>ONLY SMS</source>
        <translation>仅短信</translation>
    </message>
    <message>
        <source>Idle interval</source>
        <translation>空闲间隔</translation>
    </message>
    <message>
        <source>5~65535 second</source>
        <translation>5~65535 秒</translation>
    </message>
    <message>
        <source>Reconnect interval</source>
        <translation>重连间隔</translation>
    </message>
    <message>
        <source>Abandon wakeup data pack</source>
        <translation>丢弃唤醒数据包</translation>
    </message>
    <message>
        <source>SMS number</source>
        <translation>短信号码</translation>
    </message>
    <message>
        <source>Allow to retransmit the SMS</source>
        <translation>允许转发短信</translation>
    </message>
    <message>
        <source>Caution: The error PIN code will damage SIM card.</source>
        <translation>注意：错误的 PIN 码会损坏 SIM 卡。</translation>
    </message>
    <message>
        <source>The shift of configuration mode and transmit mode</source>
        <translation>配置模式与透传模式的切换</translation>
    </message>
    <message>
        <source>Switch command</source>
        <translation>切换命令</translation>
    </message>
    <message>
        <source>Remote management</source>
        <translation>远程管理</translation>
    </message>
    <message>
        <source>Start interval</source>
        <translation>启动间隔</translation>
    </message>
    <message>
        <source>0,10~65535 minite</source>
        <translation>0，10~65535 分钟</translation>
    </message>
    <message>
        <source>Remote IP</source>
        <translation>远程 IP</translation>
    </message>
    <message>
        <source>Remote port</source>
        <translation>远程端口</translation>
    </message>
    <message>
        <source>Remote domain name</source>
        <translation>远程域名</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>Product type</source>
        <translation>产品类型</translation>
    </message>
    <message>
        <source>Product model</source>
        <translation>产品型号</translation>
    </message>
    <message>
        <source>Serial type</source>
        <translation>串口类型</translation>
    </message>
    <message>
        <source>Firmware version</source>
        <translation>固件版本</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Close serial</source>
        <translation>关闭串口</translation>
    </message>
    <message>
        <source>History</source>
        <translation>历史</translation>
    </message>
    <message>
        <source>NONE</source>
        <comment>protocol</comment>
        <translation>无</translation>
    </message>
    <message>
        <source>NONE</source>
        <comment>debug level</comment>
        <translation>无</translation>
    </message>
    <message>
        <source>Compare</source>
        <translation>比较</translation>
    </message>
    <message>
        <source>The fields that differ from the baseline or from a file</source>
        <translation>与基准或文件不同的字段</translation>
    </message>
    <message>
        <source>History: this unit&apos;s backups and Sets; compare a backup or restore it</source>
        <translation>历史：此设备的备份和设置记录；可比较或恢复备份</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>校验</translation>
    </message>
    <message>
        <source>After Set, read the record back and compare it with what was sent</source>
        <translation>设置后回读参数，并与发送的参数比较</translation>
    </message>
    <message>
        <source>About Kestro</source>
        <translation>关于 Kestro</translation>
    </message>
</context>
<context>
    <name>THistoryDialog</name>
    <message>
        <source>History</source>
        <translation>历史</translation>
    </message>
    <message>
        <source>History of SN %1</source>
        <translation>SN %1 的历史</translation>
    </message>
    <message>
        <source>Unit SN %1: %2 backups, %3 Sets in the log.</source>
        <translation>设备 SN %1：%2 个备份，日志中 %3 次设置。</translation>
    </message>
    <message>
        <source>Backups: what the unit held before each Set, newest first</source>
        <translation>备份：每次设置前设备中的参数，最新的在前</translation>
    </message>
    <message>
        <source>Made</source>
        <translation>创建时间</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Compare with window</source>
        <translation>与窗口比较</translation>
    </message>
    <message>
        <source>The fields where the backup differs from the window&apos;s values</source>
        <translation>备份与窗口参数不同的字段</translation>
    </message>
    <message>
        <source>Compare with unit</source>
        <translation>与设备比较</translation>
    </message>
    <message>
        <source>Gets the unit&apos;s values, then shows where the backup differs from them</source>
        <translation>读取设备参数，然后显示备份与其不同之处</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>恢复</translation>
    </message>
    <message>
        <source>Puts the backup&apos;s values into the window; Set then puts them on the unit</source>
        <translation>将备份参数放入窗口；再点设置写入设备</translation>
    </message>
    <message>
        <source>Sets in the log, newest first</source>
        <translation>日志中的设置记录，最新的在前</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>Changes</source>
        <translation>更改</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>备份</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>nothing sent</source>
        <translation>未发送</translation>
    </message>
    <message>
        <source>Connect to the unit first</source>
        <translation>请先连接设备</translation>
    </message>
    <message>
        <source>No unit is known yet: Get reads the unit&apos;s serial number, by which its backups and Sets are found.</source>
        <translation>尚不知道是哪台设备：读取会获得设备的序列号，再据此查找其备份和设置记录。</translation>
    </message>
    <message>
        <source>Gets and Sets in the inventory, newest first</source>
        <translation>台账中的读取和设置，最新的在前</translation>
    </message>
    <message>
        <source>Get or Set</source>
        <translation>读取或设置</translation>
    </message>
    <message>
        <source>PC</source>
        <translation>电脑</translation>
    </message>
    <message>
        <source>Restore record</source>
        <translation>恢复参数</translation>
    </message>
    <message>
        <source>Puts the record read or sent in this row into the window; Set then puts it on the unit</source>
        <translation>将此行读取或发送的参数放入窗口；设置后写入设备</translation>
    </message>
    <message numerus="yes">
        <source>%n rows</source>
        <translation>
            <numerusform>%n 条记录</numerusform>
        </translation>
    </message>
    <message>
        <source>The inventory cannot be read: %1</source>
        <translation>无法读取台账：%1</translation>
    </message>
    <message>
        <source>Get</source>
        <translation>读取</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%2 的%1</translation>
    </message>
</context>
<context>
    <name>TParamFileCommands</name>
    <message>
        <source>%1 already exists. Replace it?</source>
        <translation>%1 已存在。要替换吗？</translation>
    </message>
    <message>
        <source>Save parameter file failed</source>
        <translation>保存参数文件失败</translation>
    </message>
    <message>
        <source>Current parameter has saved to file</source>
        <translation>当前参数已保存到文件</translation>
    </message>
    <message>
        <source>Read parameter file failed, file too short</source>
        <translation>读取参数文件失败，文件太短</translation>
    </message>
    <message>
        <source>Read parameter file failed</source>
        <translation>读取参数文件失败</translation>
    </message>
    <message>
        <source>Replace them with the file&apos;s values?</source>
        <translation>要用文件中的参数替换它们吗？</translation>
    </message>
    <message>
        <source>Reading Parameter file has completed</source>
        <translation>参数文件读取完成</translation>
    </message>
    <message>
        <source>%1 does not look like a parameter file: 1 field holds values the window cannot show (%2). Read it anyway?</source>
        <translation>%1 看起来不像参数文件：1 个字段的值窗口无法显示（%2）。仍要读取吗？</translation>
    </message>
    <message>
        <source>%1 does not look like a parameter file: %2 fields hold values the window cannot show (%3). Read it anyway?</source>
        <translation>%1 看起来不像参数文件：%2 个字段的值窗口无法显示（%3）。仍要读取吗？</translation>
    </message>
    <message>
        <source>Save to file</source>
        <translation>保存到文件</translation>
    </message>
    <message>
        <source>Read from file</source>
        <translation>从文件读取</translation>
    </message>
</context>
<context>
    <name>TPortListFiller</name>
    <message>
        <source>a serial device server&apos;s port; line settings set from here (RFC 2217)</source>
        <translation>串口服务器的端口；线路参数由此设置（RFC 2217）</translation>
    </message>
    <message>
        <source>a serial device server&apos;s raw port; the speed chosen here is taken as its line&apos;s</source>
        <translation>串口服务器的原始端口；此处选择的波特率视为其线路的波特率</translation>
    </message>
</context>
<context>
    <name>TSetJournal</name>
    <message>
        <source>The unit on %1 is SN %2; the window&apos;s values came from SN %3. Set them anyway?</source>
        <translation>%1 上的设备是 SN %2；窗口中的参数来自 SN %3。仍要设置吗？</translation>
    </message>
    <message>
        <source>The unit&apos;s parameters could not be backed up: %1. Nothing was sent.</source>
        <translation>无法备份设备参数：%1。未发送任何数据。</translation>
    </message>
    <message>
        <source>Unable to write to %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>unit, %1</source>
        <translation>设备，%1</translation>
    </message>
    <message>
        <source>unit SN %1, %2</source>
        <translation>设备 SN %1，%2</translation>
    </message>
    <message>
        <source>kestro.ini, [inventory] url=%1: %2</source>
        <translation>kestro.ini，[inventory] url=%1：%2</translation>
    </message>
    <message>
        <source>The inventory cannot be reached (%1): its rows wait in %2 and are sent once it can be.</source>
        <translation>无法连接台账（%1）：记录暂存在 %2 中，连接恢复后发送。</translation>
    </message>
    <message>
        <source>The inventory row was not written: %1</source>
        <translation>台账记录未写入：%1</translation>
    </message>
</context>
<context>
    <name>TTracePane</name>
    <message>
        <source>Trace</source>
        <translation>跟踪</translation>
    </message>
    <message>
        <source>Show what went over the line</source>
        <translation>显示线路上传输的内容</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>保存...</translation>
    </message>
    <message>
        <source>Save trace</source>
        <translation>保存跟踪记录</translation>
    </message>
    <message>
        <source>Trace files (*.trace *.txt)</source>
        <translation>跟踪文件 (*.trace *.txt)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>所有文件 (*)</translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation>无法写入 %1</translation>
    </message>
</context>
</TS>
