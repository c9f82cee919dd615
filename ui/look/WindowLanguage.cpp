#include "ui/look/WindowLanguage.h"

#include "ui/settings/IniFile.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// What each language is called in an option or the settings file, and the
// catalogues that hold it (empty: the source texts).
struct TLanguageEntry {
    TWindowLanguage language;
    const char* name;
    const char* catalogue;   // the window's, built into the program
    const char* qtCatalogue; // Qt's own, from Qt's translations folder
};

const TLanguageEntry kLanguages[] = {
    {TWindowLanguage::English, "en", "", ""},
    {TWindowLanguage::SimplifiedChinese, "zh_CN", ":/i18n/kestro_zh_CN.qm", "qtbase_zh_CN"},
};

const TLanguageEntry& EntryOf(TWindowLanguage language)
{
    for (const TLanguageEntry& entry : kLanguages)
        if (entry.language == language)
            return entry;
    return kLanguages[0];
}

// Simplified Chinese is written in mainland China and Singapore; "zh" alone
// and the script tag "Hans" name it too. Traditional Chinese ("zh_TW",
// "zh_HK", "zh-Hant") is not it.
bool IsSimplifiedChinese(const QString& name)
{
    const QString n = QString(name).replace(QLatin1Char('-'), QLatin1Char('_'));
    return n == QLatin1String("zh") || n.startsWith(QLatin1String("zh_CN")) || n.startsWith(QLatin1String("zh_SG"))
        || n.startsWith(QLatin1String("zh_Hans"));
}

bool IsEnglish(const QString& name)
{
    return name == QLatin1String("en") || name.startsWith(QLatin1String("en_")) || name.startsWith(QLatin1String("en-"));
}

}  // namespace

std::optional<TWindowLanguage> LanguageNamed(const QString& name)
{
    for (const TLanguageEntry& entry : kLanguages)
        if (name == QLatin1String(entry.name))
            return entry.language;
    return std::nullopt;
}

TWindowLanguage LanguageForUser(const QStringList& userLanguages)
{
    for (const QString& name : userLanguages) {
        if (IsSimplifiedChinese(name))
            return TWindowLanguage::SimplifiedChinese;
        if (IsEnglish(name))
            return TWindowLanguage::English;
    }
    return TWindowLanguage::English;
}

TWindowLanguage ChooseWindowLanguage(const QString& option, const QString& settingsValue,
                                     const QStringList& userLanguages)
{
    if (const std::optional<TWindowLanguage> chosen = LanguageNamed(option))
        return *chosen;
    if (const std::optional<TWindowLanguage> kept = LanguageNamed(settingsValue.trimmed()))
        return *kept;
    return LanguageForUser(userLanguages);
}

QString SettingsLanguage(const QString& settingsFile)
{
    return IniFile(settingsFile).ReadString(QStringLiteral("window"), QStringLiteral("language"), QString());
}

TWindowTranslations::TWindowTranslations(TWindowLanguage language)
{
    const TLanguageEntry& entry = EntryOf(language);
    const auto install = [this](const QString& file, const QString& folder) {
        auto translator = std::make_unique<QTranslator>();
        if (file.isEmpty() || !translator->load(file, folder))
            return;
        QCoreApplication::installTranslator(translator.get());
        translators_.push_back(std::move(translator));
    };
    install(QLatin1String(entry.catalogue), QString());
    install(QLatin1String(entry.qtCatalogue), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

TWindowTranslations::~TWindowTranslations()
{
    for (const auto& translator : translators_)
        QCoreApplication::removeTranslator(translator.get());
}
