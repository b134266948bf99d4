#pragma once

// The JSON form of a template, as project bundles store it. Built with Qt's
// JSON classes in a library of its own, so the rest of the template code
// stays free of Qt.

#include "template/TemplateModel.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>
#include <string>
#include <string_view>

namespace rv::tmpl {

// Indented UTF-8 JSON with keys in byte order; never fails, tests nothing.
std::string templateModelToJson(const TemplateModel &model);
// The model, validated and with sanitized object markup; on failure none,
// with one message in `error` when given (left alone on success).
std::optional<TemplateModel> templateModelFromJson(const std::string &json, std::string *error = nullptr);

// True when the key holds a value of that type (any JSON number for Double).
bool requireJsonField(std::string *error, const QJsonObject &object, const char *key, QJsonValue::Type type,
    const char *context);
QJsonObject rectToJson(const RectMm &rect);
// Reads the object's "rect" and its four numbers into `rect`.
bool rectFromJson(std::string *error, const QJsonObject &object, const char *context, RectMm &rect);
// UTF-8 of a string value; empty for any other type.
std::string jsonStringValue(const QJsonValue &value);
std::optional<Overflow> overflowFromName(std::string_view name);
std::optional<Align> alignFromName(std::string_view name);

}  // namespace rv::tmpl
