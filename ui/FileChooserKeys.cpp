#include "ui/FileChooserKeys.h"

#include "look/FocusRing.h"
#include "ui/LaunchDialog.h"

void FileChooserKeys::launch (juce::FileChooser& chooser, int flags, std::function<void (const juce::FileChooser&)> callback)
{
    auto* opener = juce::Component::getCurrentlyFocusedComponent();
    chooser.launchAsync (flags, std::move (callback));

    // The framework's box is made and waits for its answer by the time the launch returns.
    if (auto* box = waitingBox())
    {
        auto* keys = new FileChooserKeys (*box, opener);

        // Called before the chooser's own callback deletes the box, while the box still has
        // the keys to give back.
        juce::ModalComponentManager::getInstance()->attachCallback (
            box, juce::ModalCallbackFunction::create ([keys, safeBox = juce::Component::SafePointer<juce::Component> (box)] (int)
            {
                if (safeBox != nullptr)
                    delete keys;
            }));
    }
}

FileChooserKeys::FileChooserKeys (juce::FileChooserDialogBox& b, juce::Component* opener)
    : box (b), focusReturn (b, opener)
{
    auto* browser = browserIn (box);
    jassert (browser != nullptr);

    auto* list = browser != nullptr ? fileListIn (*browser) : nullptr;
    nameBox = browser != nullptr ? fileNameBoxIn (*browser) : nullptr;

    if (list != nullptr)
    {
        ring.list = list;
        list->getParentComponent()->addAndMakeVisible (ring);
        ring.setBounds (list->getBounds());
        list->addComponentListener (this);
    }

    // The cancel button's Escape acts only on a key the window system reports held, and the
    // name box takes Escape for itself and does nothing with it: the box cancels on its own.
    box.addKeyListener (this);

    if (nameBox != nullptr)
        nameBox->addKeyListener (this);

    // The keys go to a control whenever the window gets them: the window does nothing with them.
    box.setWantsKeyboardFocus (false);
    box.addComponentListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);

    // The control the keys go to first is first in Tab's order too, so that the window gives
    // them to it whenever it gets them, a window manager passing them on before this does.
    const auto saving = browser != nullptr && browser->isSaveMode();
    auto* first = saving || list == nullptr ? nameBox.getComponent() : list;

    if (first != nullptr)
        first->setExplicitFocusOrder (1);

    takeFocusWhenShown (box, first);
}

FileChooserKeys::~FileChooserKeys()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    box.removeComponentListener (this);
    box.removeKeyListener (this);

    if (auto* editor = nameBox.getComponent())
        editor->removeKeyListener (this);

    if (auto* list = ring.list.getComponent())
        list->removeComponentListener (this);
}

juce::FileChooserDialogBox* FileChooserKeys::waitingBox()
{
    return dynamic_cast<juce::FileChooserDialogBox*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
}

juce::FileBrowserComponent* FileChooserKeys::browserIn (juce::Component& c)
{
    if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (&c))
        return browser;

    for (auto* child : c.getChildren())
        if (auto* browser = browserIn (*child))
            return browser;

    return nullptr;
}

juce::Component* FileChooserKeys::fileListIn (juce::FileBrowserComponent& browser)
{
    return dynamic_cast<juce::Component*> (browser.getDisplayComponent());
}

juce::TextEditor* FileChooserKeys::fileNameBoxIn (juce::FileBrowserComponent& browser)
{
    for (auto* child : browser.getChildren())
        if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
            return editor;

    return nullptr;
}

void FileChooserKeys::componentMovedOrResized (juce::Component& c, bool, bool)
{
    if (&c == ring.list.getComponent())
        ring.setBounds (c.getBounds());
}

void FileChooserKeys::componentBeingDeleted (juce::Component& c)
{
    // The box went without an answer having been waited for (its chooser deleted first).
    if (&c == &box)
        delete this;
}

void FileChooserKeys::globalFocusChanged (juce::Component* focused)
{
    ring.repaint();

    // A control that goes while it has the keys (the folder box's editor, ended with Escape)
    // leaves them with nobody while the window keeps the system's focus, where Tab does nothing.
    if (auto* peer = box.getPeer(); focused == nullptr && box.isShowing() && box.isCurrentlyModal() && peer != nullptr
                                    && peer->isFocused())
        box.grabKeyboardFocus();
}

bool FileChooserKeys::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key != juce::KeyPress (juce::KeyPress::escapeKey))
        return false;

    box.exitModalState (0);
    return true;
}

//==============================================================================
FileChooserKeys::ListRing::ListRing()
{
    setInterceptsMouseClicks (false, false);
}

void FileChooserKeys::ListRing::paint (juce::Graphics& g)
{
    if (auto* shown = list.getComponent(); shown != nullptr && FocusRing::shows (*shown))
        FocusRing::draw (g, getLocalBounds().toFloat(), 0.0f);
}
