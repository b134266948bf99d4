// The debounced trigger of the document controller's output runs.
#include "document/svgConverter.h"

namespace {

constexpr int kConversionDelayMs = 1000;

}  // namespace

void svgConverter::connectConversionTrigger()
{
    // The timer stops by itself when it fires; nothing else stops it.
    connect(&m_conversionTimer, &QTimer::timeout, this, &svgConverter::convertSvg);
    connect(this, &svgConverter::blockingErrorChanged, this, &svgConverter::canExportChanged);
}

bool svgConverter::canExport() const
{
    return blockingError().kind == None && !m_conversionTimer.isActive();
}

void svgConverter::convertSvgOnTimer()
{
    startConversionTimer(false);
}

void svgConverter::convertSvgForExportOnTimer()
{
    startConversionTimer(true);
}

void svgConverter::startConversionTimer(bool forExport)
{
    m_forExportPending = forExport;
    // Starting a running timer starts it again: that is the debounce.
    m_conversionTimer.start(kConversionDelayMs);
    emit canExportChanged();
}

void svgConverter::cancelGeneration()
{
    m_generator.cancelRequested = true;
}
