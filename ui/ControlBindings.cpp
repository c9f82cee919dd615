/*
 * Tables pairing each record field with the name of its control, the way its value maps onto that
 * control, and a caption. Each table is built on the first call as a function-local static, so
 * returned references and row pointers stay valid to the end of the program. The two lookups scan
 * the parameter table in order and return the first matching row or null.
 */
#include "ui/ControlBindings.h"

const std::vector<ControlBinding>& ParamBindings()
{
    // Captions repeat across rows ("Domain name", "Interval", "Port", "Enable"), so only the field
    // and control names pick out a row.
    static const std::vector<ControlBinding> table = {
        {"baud_rate", "cb_baudrate", BindKind::ListByText, "Baud rate"},
        {"data_bits", "cb_databit", BindKind::ListByText, "Data bit"},
        {"stop_bits", "cb_stopbit", BindKind::ListByText, "Stop bit"},
        {"parity", "cb_paritybit", BindKind::ListByPosition, "Parity bit"},
        {"command_mode", "cb_serial_ptcl", BindKind::CheckNotZero, "Command mode"},
        {"max_packet_len", "ed_packet_length", BindKind::Number, "Max package length"},
        {"packet_interval", "ed_delay", BindKind::Number, "Min interval between two package's"},
        {"debug_level", "cb_report", BindKind::ListByPosition, "Debug level"},
        {"apn", "ed_apn", BindKind::Text, "APN"},
        {"ppp_user", "ed_pppname", BindKind::Text, "User name"},
        {"ppp_password", "ed_pw", BindKind::Text, "User pwd"},
        {"dns1", "edprimaryDNS", BindKind::Address, "Main DNS"},
        {"dns2", "edSecondaryDNS", BindKind::Address, "Second  DNS"},
        {"ping_ip", "edPingIP", BindKind::Address, "IP address"},
        {"ping_host", "edPinghost", BindKind::Text, "Domain name"},
        {"ping_interval", "edPingIvl", BindKind::Number, "Interval"},
        {"center1_ip", "ed_ip1", BindKind::Address, "First center IP"},
        {"center1_host", "ed_hostname1", BindKind::Text, "Domain name"},
        {"center1_port", "ed_port1", BindKind::Number, "Port"},
        {"center1_type", "cb_connecttype1", BindKind::ListByPosition, "Connection type"},
        {"center2_ip", "ed_ip2", BindKind::Address, "Second center IP"},
        {"center2_host", "ed_hostname2", BindKind::Text, "Domain name"},
        {"center2_port", "ed_port2", BindKind::Number, "Port"},
        {"center2_type", "cb_connecttype2", BindKind::ListByPosition, "Connection type"},
        {"center3_ip", "ed_ip3", BindKind::Address, "Third center IP"},
        {"center3_host", "ed_hostname3", BindKind::Text, "Domain name"},
        {"center3_port", "ed_port3", BindKind::Number, "Port"},
        {"center3_type", "cb_connecttype3", BindKind::ListByPosition, "Connection type"},
        {"heart_interval", "ed_heart", BindKind::Number, "Interval"},
        {"device_id", "ed_dtuid", BindKind::Text, "Device ID"},
        {"protocol", "cbPtcl_select", BindKind::ListByPosition, "Protocal select"},
        {"id_insert_enable", "cb_insert_enable", BindKind::CheckExactlyOne, "Enable"},
        {"id_insert_pos", "ed_insert_pos", BindKind::Number, "position"},
        {"heart_enable", "ck_enable_heart", BindKind::CheckExactlyOne, "Enable"},
        {"heart_len", "m_heart", BindKind::Pattern, "Custom heartbeat package"},
        {"heart_ack_enable", "ck_enable_heart_ack", BindKind::CheckExactlyOne, "Enable"},
        {"heart_ack_len", "m_heart_ack", BindKind::Pattern, "Custom ack of hearbeat package"},
        {"work_mode", "cb_workmode", BindKind::ListByPosition, "Mode select"},
        {"idle_interval", "ed_idletime", BindKind::Number, "Idle interval"},
        {"reconnect_interval", "ed_reconnecttime", BindKind::Number, "Reconnect interval"},
        {"drop_wakeup_data", "ckbDropWakedata", BindKind::CheckExactlyOne, "Abandon wakeup data pack"},
        {"sms_number", "ed_phone", BindKind::Text, "SMS number"},
        {"sms_retransmit", "ck_enable_recv_sms", BindKind::CheckNotZero, "Allow to retransmit the SMS"},
        {"switch_command", "edConf", BindKind::Text, "Switch command"},
        {"remote_start_interval", "edAuto_cnt_interval", BindKind::Number, "Start interval"},
        {"remote_ip", "edMasterIP", BindKind::Address, "Remote IP"},
        {"remote_host", "edMasterHostName", BindKind::Text, "Remote domain name"},
        {"remote_port", "edMasterPort", BindKind::Number, "Remote port"},
        {"sim_pin", "edPincode", BindKind::Text, "SIM PIN"},
    };
    return table;
}

const std::vector<ControlBinding>& DeviceInfoBindings()
{
    // Four rows: product type, model, serial type and serial number have controls here, other
    // device-information fields have none.
    static const std::vector<ControlBinding> table = {
        {"product_type", "edProductType", BindKind::Text, "Product type"},
        {"product_model", "edProductModel", BindKind::Text, "Product model"},
        {"serial_type", "edSerialType", BindKind::Text, "Serial type"},
        {"sn", "edsn", BindKind::Text, "SN"},
    };
    return table;
}

const ControlBinding* BindingForControl(const QString& controlName)
{
    // Only the parameter table is searched, so device-information control names give null; with
    // two rows of the same name the first one always wins.
    for (const ControlBinding& b : ParamBindings())
        if (controlName == QLatin1String(b.control))
            return &b;
    return nullptr;
}

const ControlBinding* BindingForField(const QString& fieldName)
{
    // Same scan as BindingForControl, matched on the field name instead; a field that has no row
    // gives null.
    for (const ControlBinding& b : ParamBindings())
        if (fieldName == QLatin1String(b.field))
            return &b;
    return nullptr;
}
