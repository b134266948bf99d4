// The debounced trigger of the document controller's output runs, kept by
// the generation trigger.
#include "document/BlockingRules.h"
#include "document/GenerationTrigger.h"
#include "document/svgConverter.h"

void svgConverter::connectConversionTrigger()
{
    connect(this, &svgConverter::blockingErrorChanged, this, &svgConverter::canExportChanged);
}

bool svgConverter::canExport() const
{
    return m_blocking->current().kind == BlockingRules::None && !m_trigger->isWaiting();
}

void svgConverter::convertSvgOnTimer()
{
    m_trigger->start(false);
    emit canExportChanged();
}

void svgConverter::convertSvgForExportOnTimer()
{
    m_trigger->start(true);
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
