#include "ui/exchange/VerifyBox.h"

#include "ui/settings/IniFile.h"

#include <QCheckBox>

namespace {

const QString kSection = QStringLiteral("set");
const QString kKey = QStringLiteral("verify");

}  // namespace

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
