// The debounced trigger of the document controller's output runs, kept by
// the generation trigger.
#include "document/GenerationTrigger.h"
#include "document/svgConverter.h"

void svgConverter::connectConversionTrigger()
{
    connect(this, &svgConverter::blockingErrorChanged, this, &svgConverter::canExportChanged);
}

bool svgConverter::canExport() const
{
    return blockingError().kind == None && !m_trigger->isWaiting();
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
    m_trigger->start(forExport);
    emit canExportChanged();
}

void svgConverter::cancelGeneration()
{
    m_generator.cancelRequested = true;
}

bool svgConverter::forExportPending() const
{
    return m_trigger->forExportPending();
}

void svgConverter::setForExportPending(bool pending)
{
    m_trigger->setForExportPending(pending);
}
