/*
 * Opens the plug-in window in a fixed order: load a start-up preset where one is needed, install
 * the font, size the window, then put the menu button and the about box over the main panel. This
 * component paints the background, the overlays picked by the main panel's selectors and the about
 * box's blurred picture; the main panel adds its controls on top. The about box works by request:
 * showAbout and mouseDown only set isShown, and two timers compare it with appliedShown and switch
 * the views. Closing stores the window size for the next opening.
 */
#include "gui/editor/PluginEditor.h"

#include "gui/editor/ControlBinding.h"
#include "gui/editor/layout/EditorLayout.h"
#include "gui/widgets/PixelFont.h"
#include "processor/Consts.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
using PanelLayout::EditorLayout;

// A missing entry reads as "INVALID", text that is no number as 0.
float savedSide (const juce::var& entry)
{
    // Either way the 0 fails planSize's test for positive sides, so the window starts at the
    // design size.
    return (float)(double)entry;
}

void drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    if (image.isValid())
        g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
}
} // namespace

float PluginEditor::aspectClass (float width, float height)
{
    // The design frame gives 10 * 1033 / 654 = 15.79, floored to 15, so 1.5. A saved 800 x 500
    // gives exactly 16, so 1.6, and planSize turns it down.
    return std::floor (10.0f * width / height) / 10.0f;
}

juce::Rectangle<int> PluginEditor::displaysUserArea()
{
    juce::Rectangle<int> area;
    // With no usable display the area stays empty, and planSize's maximum is then the design size.
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        if (!display.userArea.isEmpty())
            area = area.isEmpty() ? display.userArea : area.getUnion (display.userArea);
    return area;
}

PluginEditor::SizePlan PluginEditor::planSize (const juce::var& savedWidth, const juce::var& savedHeight,
                                               juce::Rectangle<int> userArea)
{
    SizePlan plan{{designWidth, designHeight}, {designWidth, designHeight}, {}};
    const float w = savedSide (savedWidth), h = savedSide (savedHeight);
    if (w > 0.0f && h > 0.0f && aspectClass (w, h) == aspectClass ((float)designWidth, (float)designHeight))
        plan.start = {(int)w, (int)h};

    // A user area of 1280 x 720 gives shares of 1152 and 648; the height is raised to 654, so the
    // maximum never falls below the minimum.
    plan.maximum = {juce::jmax (designWidth, (int)(maximumShare * (float)userArea.getWidth())),
                    juce::jmax (designHeight, (int)(maximumShare * (float)userArea.getHeight()))};
    return plan;
}

//==============================================================================
PluginEditor::PluginEditor (PluginProcessor& p, std::optional<juce::Rectangle<int>> userArea)
    : juce::AudioProcessorEditor (p), mainPanel (p), aboutBox (p), mainMenu (p, *this, popupMenuLaf), processor (p)
{
    popupMenuLaf.menuFontHeight = menuFontHeightAtStart;
    mainMenu.showAbout = [this] { showAbout(); };
    mainMenu.saveSizeToState = [this] { mainPanel.saveSizeToState(); };
    mainMenu.updateOversamplingButton = [this] { mainPanel.updateOversamplingButton(); };

    loadStartUpPreset();
    installPixelFont();
    applyInitialSize (userArea.value_or (displaysUserArea()));
    ControlBinding::attachButton (*this, menuButton, menuButtonLaf, *this);
    // Added after the main panel, so it lies in front of it, and left hidden until applyAboutState
    // shows it.
    addChildComponent (aboutBox);

    startTimer (aboutTimer, aboutTimerMs);
    startTimer (aboutBackupTimer, aboutBackupTimerMs);

    // Written only after loadStartUpPreset has looked for the extra tree: an entry of that tree
    // stored earlier could make a fresh AAX instance look like a saved one.
    processor.setExtraProperty (version, Consts::versionKey, Consts::extraTreeType);

    // Every press inside the window reaches mouseDown, to close the about box.
    addMouseListener (this, true);
}

PluginEditor::~PluginEditor()
{
    processor.setExtraProperty (getWidth(), Consts::widthKey, Consts::extraTreeType);
    processor.setExtraProperty (getHeight(), Consts::heightKey, Consts::extraTreeType);
    stopTimer (aboutTimer);
    stopTimer (aboutBackupTimer);
    removeMouseListener (this);
    menuButton.setLookAndFeel (nullptr);
}

void PluginEditor::loadStartUpPreset()
{
    // The other formats load the Default preset when the processor is made;
    // in AAX a fresh instance (never saved with editor entries) gets it here.
    if (!processor.isAaxInstance || MPresetManager::stateHasExtraTree (processor.getValueTreeState()))
        return;
    auto& folder = processor.getPresetFolder();
    folder.setState (&processor.getValueTreeState(), &processor.getUndoManager());
    folder.loadDefaultPreset (processor);
    // The main panel was built before this load, so the name it shows has to be read again.
    mainPanel.presetManager.refreshPresetName();
}

void PluginEditor::installPixelFont()
{
    PixelFont::installAsDefault();
    getLookAndFeel().setDefaultSansSerifTypeface (PixelFont::getTypeface());
}

void PluginEditor::applyInitialSize (juce::Rectangle<int> userArea)
{
    const auto plan = planSize (processor.getExtraProperty (Consts::widthKey, Consts::extraTreeType),
                                processor.getExtraProperty (Consts::heightKey, Consts::extraTreeType), userArea);
    setSize (plan.start.x, plan.start.y);
    setResizable (true, true);
    // Clamps each side of the size on its own; the aspect applies to later
    // resizing only.
    setResizeLimits (plan.minimum.x, plan.minimum.y, plan.maximum.x, plan.maximum.y);
    if (auto* limits = getConstrainer())
        limits->setFixedAspectRatio (designAspect);
    addAndMakeVisible (mainPanel);
}

//==============================================================================
void PluginEditor::resized()
{
    mainPanel.setBounds (0, 0, getWidth(), getHeight());
    const auto about = PanelLayout::designToPixels (EditorLayout::aboutBox, getWidth(), getHeight());
    aboutBox.setBounds (about.x, about.y, about.w, about.h);
    ControlBinding::placeButton (menuButton, menuButtonLaf,
                                 PanelLayout::designToPixels (EditorLayout::menuButton, getWidth(), getHeight()));
}

void PluginEditor::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto& background = mainPanel.backgroundImage;
    // The height follows the picture's own proportions, not the window's: a 2066 x 1308 background
    // in a window 1033 wide is drawn 1033 * 1308 / 2066 = 654 high. The multiplication comes
    // first, so the integer division cuts off less than one pixel.
    const auto picture = background.isValid() && background.getWidth() > 0
                             ? juce::Rectangle<int> (0, 0, w, w * background.getHeight() / background.getWidth())
                             : getLocalBounds();

    if (aboutBox.isShown != 0)
    {
        drawStretched (g, blurredSnapshot, picture.toFloat());
        // setOpacity changes the alpha of the colour just set. In the other order the opaque veil
        // colour would replace the opacity and hide the picture.
        g.setColour (veilColour);
        g.setOpacity (veilOpacity);
        g.fillAll();
    }
    else
    {
        drawStretched (g, background, picture.toFloat());
        const auto vco = mainPanel.vcoSelector.getValue();
        // Overlays start at the top left corner and scale with the window: 354 design units are
        // 354 pixels at width 1033 and 708 at 2066. The filter overlay is drawn later and reaches
        // further, so it lies over the oscillator's.
        const juce::Rectangle<float> vcoArea (0.0f, 0.0f, (float)(w * 354) / (float)designWidth,
                                              (float)(h * 284) / (float)designHeight);
        if (vco == 2.0)
            drawStretched (g, mainPanel.vco2OverlayImage, vcoArea);
        else if (vco == 3.0)
            drawStretched (g, mainPanel.vco3OverlayImage, vcoArea);
        if (mainPanel.vcfSelector.getValue() == 2.0)
            drawStretched (g, mainPanel.vcf2OverlayImage,
                           {0.0f, 0.0f, (float)(w * 678) / (float)designWidth, (float)(h * 286) / (float)designHeight});
    }

    if (mainPanel.presetManager.presetJustSet)
        refreshAfterPresetSet();
}

void PluginEditor::refreshAfterPresetSet()
{
    // Cleared before repaint() below: paint calls this method while the flag is set, so a flag
    // left up would make every paint ask for another.
    mainPanel.presetManager.presetJustSet = false;
    mainPanel.presetManager.clearModifiedMarker();
    for (auto& lfo : mainPanel.lfoPanels)
        lfo.updateRateRange();
    mainPanel.arpPanel.rateKnob.updateText();
    repaint();
}

int PluginEditor::getControlParameterIndex (juce::Component& control)
{
    if (auto* parameter = processor.getValueTreeState().getParameter (control.getName()))
        return parameter->getParameterIndex();
    return -1;
}

//==============================================================================
void PluginEditor::mouseDown (const juce::MouseEvent&)
{
    // Any press closes the about box, on the box too, but a press on its link.
    if (aboutBox.isShown != 0 && !aboutBox.isPointerOverLink())
        aboutBox.isShown = 0;
}

void PluginEditor::timerCallback (int timerId)
{
    if (timerId == aboutTimer || timerId == aboutBackupTimer)
        applyAboutState();
}

void PluginEditor::applyAboutState()
{
    // isShown is what was asked for, appliedShown what is on screen. With no difference the tick
    // ends here, so the frequent timers cause no repaint. Hiding the main panel and the menu
    // button uncovers the blurred picture that paint draws on this component.
    if (aboutBox.isShown == aboutBox.appliedShown)
        return;
    const bool shown = aboutBox.isShown != 0;
    aboutBox.setVisible (shown);
    menuButton.setVisible (!shown);
    mainPanel.setVisible (!shown);
    aboutBox.appliedShown = aboutBox.isShown;
    repaint();
}

void PluginEditor::showAbout()
{
    // Taken while the main view still shows; blurred once per opening.
    blurredSnapshot = VersionWindowGui::makeBlurredSnapshot (*this);
    aboutBox.isShown = 1;
}

void PluginEditor::buttonClicked (juce::Button* button)
{
    if (button == &menuButton)
        mainMenu.show();
}
