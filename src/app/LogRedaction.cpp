#include "app/LogRedaction.h"

#include <QRegularExpression>

#include <array>

namespace rv::app {

namespace {

struct RedactionRule
{
    const char *pattern;
    const char *replacement;
};

// Applied in this order: the home-folder rules run before the G-code file
// name rule, so "/Users/name/a.gcode" keeps the "~/" in front of the file.
constexpr std::array kRules {
    // Value of an "[ESP401]" set-parameter command in a command URL, raw,
    // percent-encoded, or mixed as Qt's network error texts show it (encoded
    // brackets, plain "=" and spaces).
    RedactionRule {
        R"(([?&]commandText=(?:\[ESP401\]|%5[Bb]ESP401%5[Dd])[^&]*(?:\bV=|%20V(?:=|%3[Dd])|\bV%3[Dd]))[^&]*)",
        R"(\1<redacted>)"},
    // Whatever follows an "[ESP112]" (host name) command in a command URL.
    RedactionRule {R"(([?&]commandText=(?:\[ESP112\]|%5[Bb]ESP112%5[Dd]))[^&]*)", R"(\1<redacted>)"},
    // Serial settings commands for station password, network name, host name and Wi-Fi mode.
    RedactionRule {R"((\$(?:STA/(?:Password|SSID)|Hostname|WiFi/Mode)=)[^\r\n]*)", R"(\1<redacted>)"},
    // Network name a controller reports.
    RedactionRule {R"((Connected to:[^\S\r\n]*)[^\r\n]+)", R"(\1<redacted>)"},
    // Colon-separated MAC addresses.
    RedactionRule {R"(\b[0-9A-Fa-f]{2}(?::[0-9A-Fa-f]{2}){5}\b)", "<redacted-mac>"},
    // Reported host name.
    RedactionRule {R"((Hostname:[^\S\r\n]*)[^\r\n]+)", R"(\1<redacted>)"},
    // User name in a macOS or Linux home folder, only where the folder begins
    // a path: "/tmp/x/home/.local" is no home folder.
    RedactionRule {R"((?:^|(?<=[\s\x22'=:;,(\[{<>|]|file://))/(?:Users|home)/[^/\s\x22',;)\]}]+)", "~"},
    // Windows home folder with drive letter and user name.
    RedactionRule {R"([A-Za-z]:\\Users\\[^\\\s\x22',;)\]}]+)", "%USERPROFILE%"},
    // G-code file name: the whole run of name characters before the extension.
    RedactionRule {R"([\w ().\-]+\.(gcode|ngc|nc|gc)\b)", R"(<redacted>.\1)"},
};

struct CompiledRule
{
    QRegularExpression expression;
    QString replacement;
};

const std::array<CompiledRule, kRules.size()> &compiledRules()
{
    static const std::array<CompiledRule, kRules.size()> rules = [] {
        std::array<CompiledRule, kRules.size()> compiled;
        for (std::size_t i = 0; i < kRules.size(); ++i) {
            compiled[i].expression.setPattern(QString::fromLatin1(kRules[i].pattern));
            compiled[i].expression.optimize();
            compiled[i].replacement = QString::fromLatin1(kRules[i].replacement);
        }
        return compiled;
    }();
    return rules;
}

}  // namespace

QString redactLogText(const QString &text)
{
    QString redacted = text;
    for (const CompiledRule &rule : compiledRules())
        redacted.replace(rule.expression, rule.replacement);
    return redacted;
}

}  // namespace rv::app
