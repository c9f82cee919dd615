#include "ui/exchange/VerifyBox.h"

#include "ui/settings/IniFile.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCoreApplication>
#include <QToolButton>

namespace {

const QString kSection = QStringLiteral("set");
const QString kKey = QStringLiteral("verify");

}  // namespace

TVerifyBox TVerifyBox::AddAfter(QToolButton& after)
{
    auto* box = new QCheckBox(QCoreApplication::translate("TVerifyBox", "Verify"), after.parentWidget());
    box->setObjectName(QStringLiteral("ck_verify"));
    box->setToolTip(
        QCoreApplication::translate("TVerifyBox", "After Set, read the record back and compare it with what was sent"));
    box->setFocusPolicy(Qt::NoFocus);
    box->setChecked(true);
    auto* row = qobject_cast<QBoxLayout*>(after.parentWidget()->layout());
    row->insertWidget(row->indexOf(&after) + 1, box);
    return TVerifyBox(box);
}

bool TVerifyBox::Checked() const
{
    return box_->isChecked();
}

void TVerifyBox::ReadSettings(const QString& path)
{
    box_->setChecked(IniFile(path).ReadInteger(kSection, kKey, 1) != 0);
}

bool TVerifyBox::WriteSettings(const QString& path) const
{
    IniFile ini(path);
    // The file of a technician who never unticks the box stays as it was.
    const bool inFile = !ini.ReadString(kSection, kKey, QString()).isEmpty();
    if (!inFile && Checked())
        return true;
    ini.WriteInteger(kSection, kKey, Checked() ? 1 : 0);
    return ini.Save();
}
