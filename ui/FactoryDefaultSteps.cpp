#include "FactoryDefaultSteps.h"

#include "params/FactoryDefaults.h"

namespace {

TDefaultStep Item(const char* control, int item)
{
    return {control, TDefaultStep::SelectItem, item, nullptr};
}

TDefaultStep Untick(const char* control)
{
    return {control, TDefaultStep::Untick, 0, nullptr};
}

TDefaultStep Text(const char* control, const char* text)
{
    return {control, TDefaultStep::SetText, 0, text};
}

TDefaultStep Rule(const char* list)
{
    return {list, TDefaultStep::RunListRule, 0, nullptr};
}

}  // namespace

const std::vector<TDefaultStep>& FactoryDefaultSteps()
{
    static const std::vector<TDefaultStep> steps = {
        Item("cb_baudrate", 0),  // "115200"
        Item("cb_databit", 0),   // "8"
        Item("cb_stopbit", 0),   // "1"
        Item("cb_paritybit", 0), // "NONE"
        Untick("cb_serial_ptcl"),
        Text("ed_packet_length", "1024"),
        Text("ed_delay", "300"),
        Item("cb_report", 2),    // "DEBUG"; the "AT" item stays in the list
        Text("ed_apn", "cmnet"),
        Text("ed_pppname", ""),
        Text("ed_pw", ""),
        Text("edprimaryDNS", "0.0.0.0"),
        Text("edSecondaryDNS", "0.0.0.0"),
        Text("edPingIP", "0.0.0.0"),
        Text("edPinghost", ""),
        Text("edPingIvl", "0"),
        Text("ed_ip1", "0.0.0.0"),
        Text("ed_port1", "51001"),
        Text("ed_hostname1", kDefaultCenterHostName),
        Item("cb_connecttype1", 1),  // "UDP"
        Text("ed_ip2", "0.0.0.0"),
        Text("ed_port2", "40002"),
        Text("ed_hostname2", ""),
        Item("cb_connecttype2", 0),  // "TCP"
        Text("ed_ip3", "0.0.0.0"),
        Text("ed_port3", "40003"),
        Text("ed_hostname3", ""),
        Item("cb_connecttype3", 0),  // "TCP"
        Text("ed_heart", "30"),
        Item("cbPtcl_select", 0),    // "NONE"
        Rule("cbPtcl_select"),
        Untick("cb_insert_enable"),
        Text("ed_insert_pos", "0"),
        Untick("ck_enable_heart"),
        Text("m_heart", ""),
        Untick("ck_enable_heart_ack"),
        Text("m_heart_ack", ""),
        Item("cb_workmode", 0),      // "ONLINE"
        Rule("cb_workmode"),
        Text("ed_idletime", "300"),
        Text("ed_reconnecttime", "300"),
        Untick("ckbDropWakedata"),
        Text("ed_phone", ""),
        Untick("ck_enable_recv_sms"),
        Text("edConf", "++++++"),
        Text("edAuto_cnt_interval", "1440"),
        Text("edMasterIP", "0.0.0.0"),
        Text("edMasterPort", "51010"),
        Text("edMasterHostName", kDefaultCenterHostName),
        Text("edPincode", ""),
    };
    return steps;
}
