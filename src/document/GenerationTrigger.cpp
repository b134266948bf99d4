#include "document/GenerationTrigger.h"

namespace rv::document {

namespace {

constexpr int kConversionDelayMs = 1000;

}  // namespace

GenerationTrigger::GenerationTrigger(std::function<void()> run)
{
    // The timer stops by itself when it fires, or when the run is dropped.
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [run = std::move(run)] { run(); });
}

void GenerationTrigger::start(bool forExport)
{
    m_forExportPending = forExport;
    // Starting a running timer starts it again: that is the debounce.
    m_timer.start(kConversionDelayMs);
}

void GenerationTrigger::drop()
{
    m_timer.stop();
    m_forExportPending = false;
}

}  // namespace rv::document
