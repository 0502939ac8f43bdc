#include "gui/presets/PresetAlerts.h"

namespace
{
// The sink a Scope put in, or null for the alert box. Message thread only.
const PresetAlerts::Sink* installed = nullptr;
} // namespace

void PresetAlerts::show (const juce::String& title, const juce::String& message)
{
    if (installed != nullptr)
    {
        (*installed) (title, message);
        return;
    }
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}

PresetAlerts::Scope::Scope (Sink sinkToUse) : sink (std::move (sinkToUse)), previous (installed)
{
    installed = &sink;
}

PresetAlerts::Scope::~Scope()
{
    installed = previous;
}
