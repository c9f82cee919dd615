/*
 * Chooses the window's language from a table expanded from WindowLanguages.def and installs the Qt
 * translators for it. ChooseWindowLanguage tries the option first, then the settings value, then
 * the user's language list. TWindowTranslations sets InUse for its lifetime and restores the
 * previous value when destroyed. LanguageInUse is therefore right only while instances end in the
 * reverse order of their making.
 */
#include "ui/look/WindowLanguage.h"

#include "ui/settings/IniFile.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <algorithm>
#include <iterator>

namespace {

// Simplified Chinese is written in mainland China and Singapore; "zh" alone
// and the script tag "Hans" name it too. Traditional Chinese ("zh_TW",
// "zh_HK", "zh-Hant") is not it.
bool IsSimplifiedChinese(const QString& name)
{
    // Dashes become underscores, so a tag such as zh-Hans-CN becomes zh_Hans_CN and matches; zh_TW
    // matches none of the prefixes.
    const QString n = QString(name).replace(QLatin1Char('-'), QLatin1Char('_'));
    return n == QLatin1String("zh") || n.startsWith(QLatin1String("zh_CN")) || n.startsWith(QLatin1String("zh_SG"))
        || n.startsWith(QLatin1String("zh_Hans"));
}

bool IsEnglish(const QString& name)
{
    // Both separators are checked here because the name is not normalised; a name such as eng
    // matches neither.
    return name == QLatin1String("en") || name.startsWith(QLatin1String("en_")) || name.startsWith(QLatin1String("en-"));
}

// A row of the window's languages (WindowLanguages.def).
struct TLanguageEntry {
    TWindowLanguage language;
    const char* name;
    bool (*spokenAs)(const QString& userLanguage);
    const char* caption;   // UTF-8
    bool translated;
};

// One row for each KESTRO_LANGUAGE line, in the file's order, which is also the order of the enum
// the same expansion builds.
const TLanguageEntry kLanguages[] = {
#define KESTRO_LANGUAGE(language, name, spokenAs, caption, translated) \
    {TWindowLanguage::language, name, spokenAs, caption, translated},
#include "ui/look/WindowLanguages.def"
#undef KESTRO_LANGUAGE
};

TWindowLanguage InUse = TWindowLanguage::English;

// Every language has its row.
const TLanguageEntry& EntryOf(TWindowLanguage language)
{
    // The result of find_if is used without a check against the end, because every enumerator has
    // a row from the same .def file.
    return *std::find_if(std::begin(kLanguages), std::end(kLanguages),
                         [language](const TLanguageEntry& entry) { return entry.language == language; });
}

}  // namespace

QStringList LanguageNames()
{
    QStringList names;
    for (const TLanguageEntry& entry : kLanguages)
        names << QLatin1String(entry.name);
    return names;
}

std::optional<TWindowLanguage> LanguageNamed(const QString& name)
{
    for (const TLanguageEntry& entry : kLanguages)
        if (name == QLatin1String(entry.name))
            return entry.language;
    return std::nullopt;
}

TWindowLanguage LanguageForUser(const QStringList& userLanguages)
{
    // The user's list is the outer loop, so the user's order of preference wins over the table's
    // order. For example, [de, zh_TW, en_US] gives English, from en_US.
    for (const QString& name : userLanguages)
        for (const TLanguageEntry& entry : kLanguages)
            if (entry.spokenAs(name))
                return entry.language;
    return TWindowLanguage::English;
}

TWindowLanguage ChooseWindowLanguage(const QString& option, const QString& settingsValue,
                                     const QStringList& userLanguages)
{
    if (const std::optional<TWindowLanguage> chosen = LanguageNamed(option))
        return *chosen;
    // Trimmed so that spaces around the ini value still name a language; the option is compared as
    // given.
    if (const std::optional<TWindowLanguage> kept = LanguageNamed(settingsValue.trimmed()))
        return *kept;
    return LanguageForUser(userLanguages);
}

QString SettingsLanguage(const QString& settingsFile)
{
    return IniFile(settingsFile).ReadString(QStringLiteral("window"), QStringLiteral("language"), QString());
}

QString LanguageCaption(TWindowLanguage language)
{
    return QString::fromUtf8(EntryOf(language).caption);
}

TWindowLanguage LanguageInUse()
{
    return InUse;
}

TWindowTranslations::TWindowTranslations(TWindowLanguage language) : before_(InUse)
{
    InUse = language;
    const TLanguageEntry& entry = EntryOf(language);
    if (!entry.translated)
        return;
    const auto install = [this](const QString& file, const QString& folder) {
        auto translator = std::make_unique<QTranslator>();
        // A catalogue that fails to load is neither installed nor kept, so the destructor removes
        // only translators that were installed.
        if (!translator->load(file, folder))
            return;
        QCoreApplication::installTranslator(translator.get());
        translators_.push_back(std::move(translator));
    };
    const QString name = QLatin1String(entry.name);
    install(QStringLiteral(":/i18n/kestro_%1.qm").arg(name), QString());
    // Qt's own catalogue, from the Qt installation's translations folder; where that file is
    // missing, Qt's texts stay untranslated.
    install(QStringLiteral("qtbase_%1").arg(name), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

TWindowTranslations::~TWindowTranslations()
{
    InUse = before_;
    for (const auto& translator : translators_)
        QCoreApplication::removeTranslator(translator.get());
}
