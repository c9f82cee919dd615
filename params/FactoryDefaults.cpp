#include "params/FactoryDefaults.h"

const std::vector<TDefaultValue>& FactoryDefaultValues()
{
    static const std::vector<TDefaultValue> values = {
        {"baud_rate", 115200, nullptr},
        {"data_bits", 8, nullptr},
        {"stop_bits", 1, nullptr},
        {"parity", 0, nullptr},
        {"command_mode", 0, nullptr},
        {"max_packet_len", 1024, nullptr},
        {"packet_interval", 300, nullptr},
        {"debug_level", 2, nullptr},
        {"apn", 0, "cmnet"},
        {"ppp_user", 0, ""},
        {"ppp_password", 0, ""},
        {"dns1", 0, nullptr},
        {"dns2", 0, nullptr},
        {"ping_ip", 0, nullptr},
        {"ping_host", 0, ""},
        {"ping_interval", 0, nullptr},
        {"center1_ip", 0, nullptr},
        {"center1_host", 0, kDefaultCenterHostName},
        {"center1_port", 51001, nullptr},
        {"center1_type", 1, nullptr},
        {"center2_ip", 0, nullptr},
        {"center2_host", 0, ""},
        {"center2_port", 40002, nullptr},
        {"center2_type", 0, nullptr},
        {"center3_ip", 0, nullptr},
        {"center3_host", 0, ""},
        {"center3_port", 40003, nullptr},
        {"center3_type", 0, nullptr},
        {"heart_interval", 30, nullptr},
        {"protocol", 0, nullptr},
        {"id_insert_enable", 0, nullptr},
        {"id_insert_pos", 0, nullptr},
        {"heart_enable", 0, nullptr},
        {"heart_ack_enable", 0, nullptr},
        {"work_mode", 0, nullptr},
        {"idle_interval", 300, nullptr},
        {"reconnect_interval", 300, nullptr},
        {"drop_wakeup_data", 0, nullptr},
        {"sms_number", 0, ""},
        {"sms_retransmit", 0, nullptr},
        {"switch_command", 0, "++++++"},
        {"remote_start_interval", 1440, nullptr},
        {"remote_ip", 0, nullptr},
        {"remote_host", 0, kDefaultCenterHostName},
        {"remote_port", 51010, nullptr},
        {"sim_pin", 0, ""},
    };
    return values;
}

TParamRecord FactoryDefaultRecord()
{
    TParamRecord record{};
    for (const TDefaultValue& value : FactoryDefaultValues()) {
        const TFieldInfo& field = Field(value.field);
        if (value.text)
            SetText(record, field, QByteArray(value.text));
        else
            SetUnsigned(record, field, value.number);
    }
    return record;
}
