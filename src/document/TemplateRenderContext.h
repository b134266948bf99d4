#pragma once

// What the template editor renders its boxes with, so that they look as the
// document draws them: the text settings, their fingerprint, the generations
// of the CSV content and the signature, and the base seed of the variations.

#include "settings/TextRenderSettings.h"

#include <QString>
#include <QtGlobal>

#include <cstdint>

namespace rv::document {

struct TemplateRenderContext
{
    // Rendered as the bridge's request made of them (textRenderRequestFrom).
    rv::settings::TextRenderSettings options;
    // Eight lower-case hexadecimal digits of the request's render settings.
    QString settingsFingerprint;
    quint64 csvContentGeneration = 0;
    // Rises whenever the signature file's bytes are read anew.
    quint64 signatureGeneration = 0;
    std::int32_t seed = 2;
};

}  // namespace rv::document
