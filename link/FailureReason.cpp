/*
 * Compares failure reasons field by field and turns each reason kind into a translated sentence,
 * filling in the fields that kind carries.
 */
#include "link/FailureReason.h"

#include "params/ReasonContext.h"

bool TReason::operator==(const TReason& other) const
{
    // Every field is compared whatever the kind, so two NoReply reasons that differ only in an
    // unused field such as Group are unequal.
    return Kind == other.Kind && SystemError == other.SystemError && Seconds == other.Seconds && Got == other.Got
        && Expected == other.Expected && Dropped == other.Dropped && Group == other.Group && Peer == other.Peer
        && Setting == other.Setting;
}

QString ReasonText(const TReason& reason)
{
    switch (reason.Kind) {
    case TReasonKind::None:
        return QString();
    case TReasonKind::NoSuchPort:
        return Reason::tr("the port does not exist");
    case TReasonKind::NoPermission:
        // An empty Group gives the short text; otherwise one arg call fills both %1 markers, the
        // one in the command and the one in the sentence.
        if (reason.Group.isEmpty())
            return Reason::tr("no permission to use the port");
        return Reason::tr("no permission to use the port: join the group %1 "
                              "(sudo usermod -aG %1 $USER), then log out and in again")
            .arg(reason.Group);
    case TReasonKind::PortBusy:
        return Reason::tr("another program holds the port");
    case TReasonKind::SettingRefused:
        return Reason::tr("the port refused the line settings (system error %1)").arg(reason.SystemError);
    case TReasonKind::OpenFailed:
        return Reason::tr("the port could not be opened with these settings");
    case TReasonKind::NoSwitchAnswer:
        // Seconds is the wait's limit that WaitFailure stored; for example, a Connect wait of 2
        // reads 'within 2 s'.
        return Reason::tr("no answer to the switch command within %1 s: check the cable, the line speed "
                              "and the switch command")
            .arg(reason.Seconds);
    case TReasonKind::LateSwitchAnswer:
        return Reason::tr("the unit answered the switch command after %1 s; it was sent the close request "
                              "and is back in transmit mode")
            .arg(reason.Seconds);
    case TReasonKind::NoReply:
        return Reason::tr("no reply within %1 s").arg(reason.Seconds);
    case TReasonKind::ReplyStopped:
        // The chained arg calls fill %1 and then %2: Got 120 and Expected 696 give 'the reply
        // stopped after 120 of 696 bytes'.
        return Reason::tr("the reply stopped after %1 of %2 bytes").arg(reason.Got).arg(reason.Expected);
    case TReasonKind::ShortBody:
        return Reason::tr("the unit sent %1 of the %2 bytes expected").arg(reason.Got).arg(reason.Expected);
    case TReasonKind::NoiseDropped:
        return Reason::tr("no reply; %1 bytes of noise or bad frames were dropped").arg(reason.Dropped);
    case TReasonKind::UnitRefused:
        return Reason::tr("the unit refused the record");
    case TReasonKind::PortDisappeared:
        return Reason::tr("the port disappeared");
    case TReasonKind::Cancelled:
        return Reason::tr("cancelled");
    case TReasonKind::BadPortName:
        return Reason::tr("not a usable remote port name: %1").arg(reason.Setting);
    case TReasonKind::UnknownHost:
        return Reason::tr("the host of %1 is not known").arg(reason.Peer);
    case TReasonKind::ConnectionRefused:
        return Reason::tr("%1 refused the connection: no server on that port").arg(reason.Peer);
    case TReasonKind::NoConnection:
        // The wait shown is the constant RemoteWaitSeconds, not the reason's Seconds field.
        return Reason::tr("no connection to %1 within %2 s").arg(reason.Peer).arg(RemoteWaitSeconds);
    case TReasonKind::NetworkError:
        // The two-argument arg fills %1 and %2 in one pass, so a percent sign inside the peer or
        // the system's words is not taken as a marker.
        return Reason::tr("cannot reach %1 (%2)").arg(reason.Peer, reason.Setting);
    case TReasonKind::ConnectionClosed:
        return Reason::tr("the connection to %1 closed").arg(reason.Peer);
    case TReasonKind::NotTelnet:
        return Reason::tr("%1 sent what is not telnet: is it an RFC 2217 server? (socket:// is for a raw port)")
            .arg(reason.Peer);
    case TReasonKind::BinaryRefused:
        return Reason::tr("%1 refused binary transfer").arg(reason.Peer);
    case TReasonKind::NoComPortOption:
        return Reason::tr("%1 sets no line settings (it refused RFC 2217): use socket:// for a raw port")
            .arg(reason.Peer);
    case TReasonKind::SettingNotTaken:
        return Reason::tr("the server did not take %1").arg(reason.Setting);
    case TReasonKind::NoLineSettingAnswer:
        return Reason::tr("%1 did not answer the line settings within %2 s: is it an RFC 2217 server?")
            .arg(reason.Peer).arg(RemoteWaitSeconds);
    case TReasonKind::UnendedSubnegotiation:
        return Reason::tr("%1 began a telnet subnegotiation and never ended it").arg(reason.Peer);
    }
    // Reached only for a Kind outside the enumerators, since every enumerator returns inside the
    // switch.
    return QString();
}
