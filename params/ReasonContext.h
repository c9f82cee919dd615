#pragma once

// The context of the reasons params/ and link/ give for a failure, in the
// window's translations: Reason::tr("...") looks a reason up in the window's
// language, and gives it as written where no translation is installed
// (kestro-cli and kestro-sim speak English).

#include <QCoreApplication>

struct Reason {
    Q_DECLARE_TR_FUNCTIONS(Reason)
};
