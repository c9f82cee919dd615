#pragma once

// The window's language: English (the texts as written in the code) or
// Simplified Chinese (translations/kestro_zh_CN.ts, built into the program).
// Chosen by the --lang option, else the settings file's [window] language
// line, else the user's languages; installed as the application's
// translators for as long as a TWindowTranslations lives.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QTranslator;

enum class TWindowLanguage { English, SimplifiedChinese };

// The names the --lang option and the settings file take, one a language,
// in the order the help lists them: "zh_CN", "en".
QStringList LanguageNames();
// A --lang or settings value: one of LanguageNames(); nothing for anything else.
std::optional<TWindowLanguage> LanguageNamed(const QString& name);
// The language of the first of the user's languages that the window speaks
// ("zh", "zh_CN", "zh_SG", "zh-Hans..." or any "en..."); English when none does.
TWindowLanguage LanguageForUser(const QStringList& userLanguages);
// The option when given, else the settings value when it names a language,
// else the user's.
TWindowLanguage ChooseWindowLanguage(const QString& option, const QString& settingsValue,
                                     const QStringList& userLanguages);
// The settings file's [window] language value ("" when none).
QString SettingsLanguage(const QString& settingsFile);

class TWindowTranslations {
public:
    // Installs the window's catalogue for the language, and Qt's own (standard
    // buttons, the file dialog) where the system has it. English installs none.
    explicit TWindowTranslations(TWindowLanguage language);
    ~TWindowTranslations();
    TWindowTranslations(const TWindowTranslations&) = delete;
    TWindowTranslations& operator=(const TWindowTranslations&) = delete;

private:
    std::vector<std::unique_ptr<QTranslator>> translators_;
};
