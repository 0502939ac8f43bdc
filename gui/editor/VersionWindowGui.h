#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PluginProcessor;

// The about box: logo, product name and version, build date, copyright line,
// plug-in format and system, and a link to the maker's site.
//
// How the editor hosts it:
//   - a child of the editor, added hidden, given its design rectangle
//     (PanelLayout::EditorLayout::aboutBox) in resized;
//   - showAbout: blurredSnapshot := makeBlurredSnapshot (editor), taken while
//     the main panel is still visible, then isShown := 1; the editor's paint
//     draws that image stretched into its picture rectangle under the veil;
//   - mouseDown: isShown := 0 unless isPointerOverLink();
//   - the timers apply isShown against appliedShown (visibility of this box,
//     the main panel and the menu button).
// Message thread only.
class VersionWindowGui : public juce::AudioProcessorEditor
{
public:
    // The link opens this page, a constant of the program's own; the text
    // shown is the site's host name.
    static constexpr const char makerHomePage[] = "https://www.orvanelabs.com/";
    static constexpr const char makerHostName[] = "www.orvanelabs.com";
    static constexpr const char makerName[] = "Orvane Labs";

    // The blur's work is bounded by blurring at most this many pixels (the
    // design size): a larger editor is snapshotted at a smaller scale, and the
    // stretched drawing smooths the rest.
    static constexpr int maxBlurPixels = 1033 * 654;
    // A 7 x 7 Gaussian of radius 3, as the framework makes it.
    static constexpr int blurKernelSize = 7;
    static constexpr float blurRadius = 3.0f;

    explicit VersionWindowGui (PluginProcessor& processor);
    ~VersionWindowGui() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The link: the framework's hyperlink look, but a click goes through
    // platform::openWebPage, never a shell.
    class MakerLink : public juce::HyperlinkButton
    {
    public:
        void clicked() override;
    };

    void setUpLink (juce::HyperlinkButton& button, const juce::String& address, const juce::String& text);
    // The live pointer is over the link itself (for the editor's mouseDown).
    bool isPointerOverLink() const;

    // The lines of text, top to bottom, as paint draws them.
    juce::StringArray getTextLines() const;
    // The right half, where the text goes.
    juce::Rectangle<int> getTextArea() const;
    float getFontHeight() const;
    juce::Rectangle<float> getLogoArea() const;

    // A blurred picture of the editor as it looks now, at most maxBlurPixels
    // large; the editor draws it stretched over its picture rectangle.
    static juce::Image makeBlurredSnapshot (juce::Component& editor);
    // The framework's 7 x 7 Gaussian convolution (taps outside the picture
    // left out, as it does), done as two passes of 7 taps: the same picture
    // within one step per channel, in a fraction of the time.
    static juce::Image blur (const juce::Image& source);

    MakerLink makerLink;
    const juce::String version{"1.0.8"};
    // The compiler's date: "Mmm dd yyyy", the day padded with a space.
    const juce::String buildDate{__DATE__};
    const juce::String buildYear{buildDate.getLastCharacters (4)};
    int isShown = 0;       // 1 while the box is meant to be shown (editor)
    int appliedShown = -1; // what the editor's timer last applied
    const int designWidth = 450;
    const int designHeight = 250;

private:
    PluginProcessor& processor;
    juce::Image logo;
};
