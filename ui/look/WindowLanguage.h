#pragma once

// The window's language, one of the table WindowLanguages.def: English (the
// texts as written in the code) or Simplified Chinese. Chosen by the --lang option, else the settings file's [window] language
// line, else the user's languages; installed as the application's
// translators for as long as a TWindowTranslations lives.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QTranslator;

// The languages of the table WindowLanguages.def, in its order.
enum class TWindowLanguage {
#define KESTRO_LANGUAGE(language, name, spokenAs, caption, translated) language,
#include "ui/look/WindowLanguages.def"
#undef KESTRO_LANGUAGE
};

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
// The name the About box gives the language ("English", "简体中文 (zh_CN)").
QString LanguageCaption(TWindowLanguage language);
// The language of the translations installed last and still installed; English without any.
TWindowLanguage LanguageInUse();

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
    TWindowLanguage before_;   // the language in use before these

};
