#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "tools/RvSerializable.h"

namespace rv::tools {

// A colour value: three channels in one of three spaces plus an alpha that
// is carried through every conversion untouched. sRGB channels run 0-255,
// XYZ has a white Y of 100, CIELAB an L* of 0-100.
class RvColor : public QObject, public RvSerializable
{
    Q_OBJECT
    Q_PROPERTY(float a READ a WRITE setA NOTIFY aChanged)
    Q_PROPERTY(float b READ b WRITE setB NOTIFY bChanged)
    Q_PROPERTY(float c READ c WRITE setC NOTIFY cChanged)
    Q_PROPERTY(float alpha READ alpha WRITE setAlpha NOTIFY alphaChanged)
    Q_PROPERTY(ColorSpace space READ space WRITE setSpace NOTIFY spaceChanged)

public:
    // QML reaches enum keys only when they start upper-case, hence SRGB.
    enum ColorSpace { SRGB = 0, XYZ = 1, CIELAB = 2 };
    Q_ENUM(ColorSpace)

    // The default colour: all four components 0, sRGB.
    explicit RvColor(QObject *parent = nullptr);
    // From "#RRGGBB" or any text that keeps exactly six letters or digits;
    // anything else logs a warning and gives black with alpha 1.
    Q_INVOKABLE RvColor(const QString &color, QObject *parent);
    Q_INVOKABLE explicit RvColor(const QString &color);

    float a() const { return m_a; }
    float b() const { return m_b; }
    float c() const { return m_c; }
    float alpha() const { return m_alpha; }
    ColorSpace space() const { return m_space; }

    // New parentless colours owned by the caller; the source is untouched.
    std::unique_ptr<RvColor> copy() const;
    std::unique_ptr<RvColor> toXYZ() const;
    std::unique_ptr<RvColor> toLAB() const;

    // "#rrggbbaa" with every argument clamped to 0-255.
    Q_INVOKABLE static QString rgbaToHex(int r, int g, int b, int a);

    QJsonObject toJson() const override;
    // An empty object is accepted unchanged; a missing or non-numeric key or
    // a space outside 0-2 gives false and leaves the colour as it was.
    bool fromJson(const QJsonObject &json) override;
    // A colour is never a file of its own.
    [[nodiscard]] bool saveJsonToFile(const QString &path, QString *errorString = nullptr) override;
    bool loadJsonFromFile(const QString &path) override;

signals:
    void aChanged();
    void bChanged();
    void cChanged();
    void alphaChanged();
    void spaceChanged();
    void colorChanged();

public slots:
    void setA(float val);
    void setB(float val);
    void setC(float val);
    void setAlpha(float a);
    void setSpace(RvColor::ColorSpace s);
    RvColor::ColorSpace getColorSpace() const;
    void printColorInfo();
    // The distances return NaN when other is null (QML may pass null).
    float calculateDistanceLAB(const RvColor *other) const;
    float calculateDistance(const RvColor *other) const;
    float calculateDistanceCIEDE2000(const RvColor *other) const;

public:
    struct Lab
    {
        float L, a, b;
    };
    // The form the distances compare: sRGB and XYZ converted, any other
    // space taken as CIELAB already.
    Lab labForm() const;
    // CIEDE2000 of two CIELAB samples; for callers that compare one colour
    // with many and convert each once.
    static float ciede2000(const Lab &first, const Lab &second);

private:
    void setChannel(float &field, float value, void (RvColor::*changed)());

    float m_a = 0;
    float m_b = 0;
    float m_c = 0;
    float m_alpha = 0;
    ColorSpace m_space = SRGB;
};

}  // namespace rv::tools
