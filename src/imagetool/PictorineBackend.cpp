/*
 * Takes setting changes for the image tool, announces the accepted ones and keeps the pixel grid,
 * status line and preview text current. Most setters pass their value through storeSetting; a
 * refused or unchanged value ends there, while a stored one is signalled and may also recompute
 * the grid or restart the preview timer. That timer leads to regeneratePreview, which adjusts the
 * kept source image and publishes it as a data URL. Setters and status belong to the object's
 * thread, while the path, preview and SVG texts are guarded by m_textMutex.
 */
#include "imagetool/PictorineBackend.h"

#include <QDebug>
#include <QMutexLocker>
#include <QThread>

#include "imagetool/PictorineImage.h"

namespace rv::imagetool {

namespace {

// True means the member was replaced and the caller must announce it; false means it was left
// alone. Returning false for an equal value also ends the loop when a bound control writes back
// the value it was just told.
template <typename T> bool storeSetting(T &member, const T &value, const SettingRule &rule)
{
    if (!settingAccepts(rule, value) || sameSetting(member, value))
        return false;
    member = value;
    return true;
}

}  // namespace

PictorineBackend::PictorineBackend(QObject *parent)
    : QObject(parent)
{
    updatePixelGrid();
    logMessage(QStringLiteral("Ready to load an image"));

    m_futureWatcher = new QFutureWatcher<void>(this);
    connect(m_futureWatcher, &QFutureWatcher<void>::finished, this,
        [] { qDebug() << "Async processing finished"; });

    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    // Calling start() on a running timer begins the wait again, so a burst of changes costs one
    // regeneration: changes at 0, 20 and 40 ms give a single timeout at about 90 ms.
    m_previewTimer->setInterval(50);
    connect(m_previewTimer, &QTimer::timeout, this, &PictorineBackend::regeneratePreview);
}

PictorineBackend::~PictorineBackend()
{
    // Every task started for this object uses it to the end: stop them at
    // their next check and wait, whichever one the watcher follows.
    m_shuttingDown = true;
    m_cancelRequested = true;
    QMutexLocker lock(&m_taskMutex);
    // wait() gives up m_taskMutex while it sleeps, so a finishing task can lower the count. The
    // loop tests the count again because a wake-up alone does not prove that it reached zero.
    while (m_runningTasks > 0)
        m_tasksDone.wait(&m_taskMutex);
}

QString PictorineBackend::imagePath() const
{
    QMutexLocker lock(&m_textMutex);
    return m_settings.imagePath;
}

QImage PictorineBackend::workingImage() const
{
    QMutexLocker lock(&m_imageMutex);
    return m_workingImage;
}

QString PictorineBackend::imagePreview() const
{
    QMutexLocker lock(&m_textMutex);
    return m_imagePreview;
}

QString PictorineBackend::svgOutput() const
{
    QMutexLocker lock(&m_textMutex);
    return m_svgOutput;
}

void PictorineBackend::logMessage(const QString &text)
{
    qDebug() << "[Pictorine]" << text;
    if (QThread::currentThread() == thread()) {
        setStatus(text);
        return;
    }
    // The lambda holds its own copy of the text, since the caller's string may be gone when it
    // runs. With this object as context, Qt drops the call if the object is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, text] { setStatus(text); }, Qt::QueuedConnection);
}

void PictorineBackend::setStatus(const QString &text)
{
    m_statusMessage = text;
    emit statusMessageChanged(text);
}

void PictorineBackend::updatePixelGrid()
{
    const PixelGrid grid = pixelGridFor(m_settings);
    // The three fields are stored before the first signal, so a slot that reads the whole grid
    // never sees a mix of old and new values.
    m_cellSizeMM = grid.cellSizeMM;
    m_pixelGridWidth = grid.width;
    m_pixelGridHeight = grid.height;
    emit pixelGridWidthChanged(m_pixelGridWidth);
    emit pixelGridHeightChanged(m_pixelGridHeight);
    emit cellSizeMMChanged(m_cellSizeMM);
    qDebug() << "Pixel grid updated:" << grid.width << "x" << grid.height
             << "cells, cell size:" << grid.cellSizeMM << "mm"
             << "(stroke:" << m_settings.strokeWidthMM << "mm, overlap:" << grid.overlap * 100 << "%)";
}

void PictorineBackend::restartPreviewWhileLoaded()
{
    if (m_imageLoaded)
        m_previewTimer->start();
}

void PictorineBackend::regeneratePreview()
{
    QMutexLocker previewLock(&m_previewMutex);
    if (m_previewSourceImage.isNull())
        return;
    // Works from the kept source image and not from the last preview, so repeated adjustments do
    // not add up.
    const QString preview
        = pictorine::previewDataUrl(pictorine::applyPreviewAdjustments(m_previewSourceImage, m_settings));
    {
        QMutexLocker textLock(&m_textMutex);
        if (preview != m_imagePreview)
            m_imagePreview = preview;
    }
    // Sent after the inner block has released m_textMutex: a directly connected slot may call
    // imagePreview(), which locks it again, and this mutex is not recursive.
    emit imagePreviewChanged(preview);
}

// The setters the table describes fully.
#define RV_PICTORINE_SETTER(Type, name, Name, def, rule, effect, ...)                                        \
    RV_PICTORINE_SETTER_##effect(Type, name, Name, rule)
// The after argument is pasted in as it stands, so it can hold two statements divided by a
// semicolon, as Grid and Preview need.
#define RV_PICTORINE_SETTER_BODY(Type, name, Name, rule, after)                                              \
    void PictorineBackend::set##Name(SettingParam<Type> value)                                               \
    {                                                                                                        \
        if (!storeSetting<Type>(m_settings.name, value, settingrules::rule))                                 \
            return;                                                                                          \
        after;                                                                                               \
    }
#define RV_PICTORINE_SETTER_Plain(Type, name, Name, rule)                                                    \
    RV_PICTORINE_SETTER_BODY(Type, name, Name, rule, emit name##Changed(m_settings.name))
#define RV_PICTORINE_SETTER_Grid(Type, name, Name, rule)                                                     \
    RV_PICTORINE_SETTER_BODY(Type, name, Name, rule, emit name##Changed(m_settings.name); updatePixelGrid())
#define RV_PICTORINE_SETTER_Preview(Type, name, Name, rule)                                                  \
    RV_PICTORINE_SETTER_BODY(Type, name, Name, rule, emit name##Changed(m_settings.name);                    \
                             restartPreviewWhileLoaded())
#define RV_PICTORINE_SETTER_NoArg(Type, name, Name, rule)                                                    \
    RV_PICTORINE_SETTER_BODY(Type, name, Name, rule, emit name##Changed())
// Own and OwnPath expand to nothing because those setters are written out by hand below; a
// generated body would define them twice.
#define RV_PICTORINE_SETTER_Own(Type, name, Name, rule)
#define RV_PICTORINE_SETTER_OwnPath(Type, name, Name, rule)
RV_PICTORINE_SETTINGS(RV_PICTORINE_SETTER)

QVariantMap PictorineBackend::settingDefaults() const
{
    // A fresh object and not m_settings, so the map stays the same whatever has been changed
    // since.
    const PictorineSettings defaults;
    QVariantMap map;
#define RV_PICTORINE_DEFAULT(Type, name, ...)                                                                \
    map.insert(QStringLiteral(#name), QVariant::fromValue(defaults.name));
    RV_PICTORINE_SETTINGS(RV_PICTORINE_DEFAULT)
#undef RV_PICTORINE_DEFAULT
    return map;
}

void PictorineBackend::setImagePath(const QString &value)
{
    {
        // The inner block drops the lock before the signal and loadImage, so a slot that calls
        // imagePath() does not block on it. An unchanged path returns here and is not loaded
        // again.
        QMutexLocker lock(&m_textMutex);
        if (value == m_settings.imagePath)
            return;
        m_settings.imagePath = value;
    }
    emit imagePathChanged(value);
    if (!value.isEmpty())
        loadImage(value);
}

void PictorineBackend::setUnits(const QString &value)
{
    if (value != QLatin1String("mm") && value != QLatin1String("in"))
        return;
    if (!storeSetting<QString>(m_settings.units, value, settingrules::Any))
        return;
    emit unitsChanged(m_settings.units);
}

void PictorineBackend::toggleUnits()
{
    setUnits(m_settings.units == QLatin1String("mm") ? QStringLiteral("in") : QStringLiteral("mm"));
}

// The two lines settings describe one direction and keep each other in step.
void PictorineBackend::setLinesVertical(bool value)
{
    // An equal flag leaves the angle alone: at 60 degrees, which counts as vertical, passing true
    // keeps 60, while passing false sets 0.
    if (value == m_settings.linesVertical)
        return;
    m_settings.linesVertical = value;
    m_settings.linesAngleDegrees = value ? 90.0 : 0.0;
    emit linesVerticalChanged(value);
    emit linesAngleDegreesChanged(m_settings.linesAngleDegrees);
}

void PictorineBackend::setLinesAngleDegrees(double value)
{
    if (!storeSetting<double>(m_settings.linesAngleDegrees, value, settingrules::Any))
        return;
    // The lower bound is included and the upper one is not: 45 gives true, 135 gives false.
    m_settings.linesVertical = value >= 45.0 && value < 135.0;
    emit linesAngleDegreesChanged(value);
    emit linesVerticalChanged(m_settings.linesVertical);
}

void PictorineBackend::setLinesDitheringEnabled(bool value)
{
    qDebug() << "setLinesDitheringEnabled called with:" << value;
    if (!storeSetting<bool>(m_settings.linesDitheringEnabled, value, settingrules::Any))
        return;
    emit linesDitheringEnabledChanged(value);
    qDebug() << "  -> Changed m_linesDitheringEnabled to:" << value;
}

void PictorineBackend::setLinesDitheringAlgorithm(const QString &value)
{
    if (!storeSetting<QString>(m_settings.linesDitheringAlgorithm, value, settingrules::Any))
        return;
    emit linesDitheringAlgorithmChanged(value);
    qDebug() << "Lines dithering algorithm changed to:" << value;
}

void PictorineBackend::setPaintV5EnableWaterWash(bool value)
{
    qDebug() << "[DEBUG] setPaintV5EnableWaterWash called with:" << value
             << "(was:" << m_settings.paintV5EnableWaterWash << ")";
    if (!storeSetting<bool>(m_settings.paintV5EnableWaterWash, value, settingrules::Any))
        return;
    emit paintV5EnableWaterWashChanged(value);
    qDebug() << "[DEBUG] Water wash setting changed to:" << value;
}

void PictorineBackend::setPaintV5WaterWashBeforeColor(bool value)
{
    qDebug() << "[DEBUG] setPaintV5WaterWashBeforeColor called with:" << value
             << "(was:" << m_settings.paintV5WaterWashBeforeColor << ")";
    if (!storeSetting<bool>(m_settings.paintV5WaterWashBeforeColor, value, settingrules::Any))
        return;
    emit paintV5WaterWashBeforeColorChanged(value);
    qDebug() << "[DEBUG] Water wash before color changed to:" << value;
}

}  // namespace rv::imagetool
