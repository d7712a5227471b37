#include "app/TrayMenu.h"

#include "app/KelvaneApplication.h"
#include "app/MiniWidget.h"
#include "engine/AudioEngine.h"
#include "look/Utf8.h"
#include "platform/PlatformTrayIcon.h"
#include "ui/MainComponent.h"

TrayMenu::TrayMenu (const KelvaneApplication& app)
    : miniShown (app.mini != nullptr && app.mini->isVisible()),
      effectsOff (app.engine != nullptr && app.engine->bypassAll.load()),
      muted (app.engine != nullptr && app.engine->mute.load()),
      presets (*app.mainComponent, PresetMenu::atPointer())
{
}

juce::PopupMenu TrayMenu::create() const
{
    juce::PopupMenu menu;
    menu.addItem (showMainId, utf8 ("メイン画面を表示"));
    menu.addItem (miniId, miniShown ? utf8 ("小窓を隠す") : utf8 ("小窓を表示"));
    presets.addTo (menu, utf8 ("プリセット"));
    menu.addSeparator();
    menu.addItem (effectsOffId, utf8 ("エフェクトを全部オフ"), true, effectsOff);
    menu.addItem (muteId, utf8 ("ミュート"), true, muted);
    menu.addSeparator();
    menu.addItem (quitId, utf8 ("終了"));
    return menu;
}

void TrayMenu::chosen (KelvaneApplication& app, int id) const
{
    if (app.engine == nullptr || app.mainComponent == nullptr)
        return;

    switch (id)
    {
        case showMainId: app.showMainWindow(); break;
        case miniId:
            if (miniShown)
                app.hideMini();
            else
                app.showMini();
            break;
        case effectsOffId: app.engine->bypassAll.store (! effectsOff); break;
        case muteId: app.engine->mute.store (! muted); break;
        case quitId: app.systemRequestedQuit(); break;
        default: presets.choose (*app.mainComponent, id); break;
    }
}

void TrayMenu::show (KelvaneApplication& app)
{
    if (app.engine == nullptr || app.mainComponent == nullptr)
        return;

    // A click on the icon does not reach a menu that is open, so it would stay open under
    // the new one, showing what was.
    juce::PopupMenu::dismissAllActiveMenus();

    const TrayMenu menu (app);

    menu.create().showMenuAsync ({}, [&app, menu] (int id)
    {
        menu.chosen (app, id);
    });

    // A menu closes at once in a program without the focus: where the icon's click leaves
    // the program inactive, the menu's window takes it, which also brings the keys to the menu.
    if (PlatformTrayIcon::clickLeavesTheProgramInactive())
        if (auto* window = juce::Component::getCurrentlyModalComponent())
            if (auto* peer = window->getPeer())
                peer->grabFocus();
}
