#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "tracewright/pipeline/config/PipelineConfig.h"

namespace rv::imagetool {

// What validate accepts of a field: a closed range or a test of its own; an
// empty check accepts anything. (A range is a value here, not template
// arguments: clang takes no floating-point ones.)
class FieldCheck
{
public:
    constexpr FieldCheck() = default;
    constexpr FieldCheck(std::nullptr_t) { }
    constexpr FieldCheck(bool (*test)(double value))
        : m_test(test)
    { }
    static constexpr FieldCheck range(double lo, double hi)
    {
        FieldCheck check;
        check.m_ranged = true;
        check.m_lo = lo;
        check.m_hi = hi;
        return check;
    }

    constexpr explicit operator bool() const { return m_ranged || m_test != nullptr; }
    constexpr bool operator()(double value) const
    {
        return m_ranged ? value >= m_lo && value <= m_hi : m_test(value);
    }

private:
    bool (*m_test)(double value) = nullptr;
    bool m_ranged = false;
    double m_lo = 0.0;
    double m_hi = 0.0;
};

// Range checks of the tables; both ends are allowed values.
constexpr FieldCheck within(double lo, double hi)
{
    return FieldCheck::range(lo, hi);
}

// One row of a mode's field table: its key in the map form, the member, what
// validate accepts and where applyTo copies it.
template <class Mode> struct ModeField
{
    using Member = std::variant<double Mode::*, float Mode::*, int Mode::*, bool Mode::*, QString Mode::*,
        std::string Mode::*>;

    const char *key;
    Member member;
    FieldCheck check;  // empty: validate doesn't look at the field
    void (*write)(tracewright::PipelineConfig &cfg, const Mode &mode) = nullptr;  // null: applyTo's own step
};

inline bool positive(double value)
{
    return value > 0;
}

// A row whose value is copied as it is to one member of the configuration.
// clang-format off
#define RV_MODE_FIELD(name, check, target) \
    ModeField<Self> { #name, &Self::name, check, \
        [](tracewright::PipelineConfig &cfg, const Self &mode) { cfg.target = mode.name; } }
// clang-format on

// How single-precision fields travel in a mode's map form.
enum class FloatInMap { AsFloat, AsDouble };

// The detail-trace fields that end the field list of every mode.
struct DetailTraceFields
{
    bool detailTraceEnabled = false;
    int detailTraceStrategy = 0;  // 0 organic, 1 geometric
    double detailTraceStrokeWidthMM = 0.7;
    double detailTraceMinPathLengthMM = 2.0;
    double detailTraceDogSigma1 = 1.0;
    double detailTraceDogSigma2 = 3.0;
    int detailTraceBlockSize = 11;
    double detailTraceThresholdC = 2.0;
    double detailTraceLineLengthPx = 10.0;
    double detailTraceSmoothingEpsilon = 1.0;
    int detailTraceSmoothingIterations = 2;
    int detailTraceWhiteThreshold = 254;
    bool detailTraceEnableWhiteDilation = false;
    double detailTraceMinContrast = 10.0;
};

// The adaptive threshold needs an odd block.
inline bool oddBlockSize(double value)
{
    return within(3.0, 51.0)(value) && static_cast<int>(value) % 2 == 1;
}

template <class Mode> void appendDetailTraceFields(std::vector<ModeField<Mode>> &fields, bool checked)
{
    using Self = Mode;
    const auto check = [checked](FieldCheck f) { return checked ? f : FieldCheck {}; };
    fields.insert(fields.end(),
        {
            RV_MODE_FIELD(detailTraceEnabled, nullptr, detail_trace_enabled),
            RV_MODE_FIELD(detailTraceStrategy, nullptr, detail_trace.strategy),
            RV_MODE_FIELD(detailTraceStrokeWidthMM, check(within(0.1, 10.0)), detail_trace.stroke_width_mm),
            RV_MODE_FIELD(
                detailTraceMinPathLengthMM, check(within(0.5, 20.0)), detail_trace.min_path_length_mm),
            RV_MODE_FIELD(detailTraceDogSigma1, check(within(0.5, 3.0)), detail_trace.dog_sigma1),
            RV_MODE_FIELD(detailTraceDogSigma2, check(within(1.0, 6.0)), detail_trace.dog_sigma2),
            RV_MODE_FIELD(detailTraceBlockSize, check(FieldCheck(&oddBlockSize)), detail_trace.block_size),
            RV_MODE_FIELD(detailTraceThresholdC, check(within(-10.0, 10.0)), detail_trace.threshold_c),
            RV_MODE_FIELD(detailTraceLineLengthPx, check(within(5.0, 100.0)), detail_trace.line_length_px),
            RV_MODE_FIELD(detailTraceSmoothingEpsilon, nullptr, detail_trace.smoothing_epsilon),
            RV_MODE_FIELD(detailTraceSmoothingIterations, nullptr, detail_trace.smoothing_iterations),
            RV_MODE_FIELD(detailTraceWhiteThreshold, nullptr, detail_trace.white_threshold),
            RV_MODE_FIELD(detailTraceEnableWhiteDilation, nullptr, detail_trace.enable_white_dilation),
            RV_MODE_FIELD(detailTraceMinContrast, nullptr, detail_trace.min_contrast),
        });
}

template <class Mode>
QVariantMap fieldsToMap(const Mode &mode, const std::vector<ModeField<Mode>> &fields, FloatInMap floats)
{
    QVariantMap map;
    for (const ModeField<Mode> &field : fields) {
        const QString key = QString::fromLatin1(field.key);
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(mode.*member)>;
                if constexpr (std::is_same_v<T, std::string>)
                    map.insert(key, QString::fromStdString(mode.*member));
                else if constexpr (std::is_same_v<T, float>)
                    map.insert(key,
                        floats == FloatInMap::AsFloat ? QVariant(mode.*member)
                                                      : QVariant(static_cast<double>(mode.*member)));
                else
                    map.insert(key, QVariant(mode.*member));
            },
            field.member);
    }
    return map;
}

template <class Mode>
void fieldsFromMap(Mode &mode, const QVariantMap &map, const std::vector<ModeField<Mode>> &fields)
{
    for (const ModeField<Mode> &field : fields) {
        const auto found = map.constFind(QString::fromLatin1(field.key));
        if (found == map.constEnd())
            continue;
        const QVariant &value = *found;
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(mode.*member)>;
                if constexpr (std::is_same_v<T, double>)
                    mode.*member = value.toDouble();
                else if constexpr (std::is_same_v<T, float>)
                    mode.*member = value.toFloat();
                else if constexpr (std::is_same_v<T, int>)
                    mode.*member = value.toInt();
                else if constexpr (std::is_same_v<T, bool>)
                    mode.*member = value.toBool();
                else if constexpr (std::is_same_v<T, QString>)
                    mode.*member = value.toString();
                else
                    mode.*member = value.toString().toStdString();
            },
            field.member);
    }
}

template <class Mode> bool fieldsValid(const Mode &mode, const std::vector<ModeField<Mode>> &fields)
{
    for (const ModeField<Mode> &field : fields) {
        if (!field.check)
            continue;
        const double value = std::visit(
            [&](auto member) -> double {
                using T = std::remove_cvref_t<decltype(mode.*member)>;
                if constexpr (std::is_arithmetic_v<T>)
                    return static_cast<double>(mode.*member);
                else
                    return 0.0;  // text fields carry no range
            },
            field.member);
        if (!field.check(value))
            return false;
    }
    return true;
}

template <class Mode>
void writeFields(
    tracewright::PipelineConfig &cfg, const Mode &mode, const std::vector<ModeField<Mode>> &fields)
{
    for (const ModeField<Mode> &field : fields) {
        if (field.write)
            field.write(cfg, mode);
    }
}

// The colour-match bias every mode writes. The hue rules stay off, so the
// last three factors are carried but don't steer the search.
void applyColorMatchBias(tracewright::PipelineConfig &cfg, double hueBias, double primaryBiasStrength,
    double redOrangeBoost, double brownPenalty);

// Corner smoothing for a brush w mm wide: narrow brushes round by their
// full width, wide ones by half of it.
void applyBrushCornerSmoothing(tracewright::PipelineConfig &cfg, double strokeWidthMM);

}  // namespace rv::imagetool
