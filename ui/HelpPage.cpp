// The help page: a fixed text.

#include "ui/MainComponent.h"

#include "look/Palette.h"

#include <utility>

namespace
{
/** The view that scrolls a text editor's text. */
juce::Viewport* viewportOf (juce::TextEditor* editor)
{
    // Returns the first Viewport child found; a null editor, or one with no viewport, gives null.
    if (editor != nullptr)
        for (auto* child : editor->getChildren())
            if (auto* view = dynamic_cast<juce::Viewport*> (child))
                return view;

    return nullptr;
}

// UTF-8 byte strings, one per displayed line; the empty entries become blank lines between
// sections.
const char* const helpLines[] {
    "■ 基本の流れ",
    "マイク → Orlenza（VSTエフェクトを順番にかける）→ VB-CABLE「CABLE Input」→ Discord / OBS",
    "Discord / OBS では、マイクに「CABLE Output (VB-Audio Virtual Cable)」を選んでください。",
    "",
    "■ はじめに",
    "1. ダッシュボード上部で、入力デバイス＝自分のマイク、出力デバイス＝CABLE Input を選びます",
    "   （細かい設定は「オーディオ設定」ページで変更できます）",
    "2. 「+ エフェクトを追加」から VST3 エフェクトを追加します（初回は自動でスキャンします）",
    "3. 入力レベルが -12〜-6 dB くらいになるよう入力ゲインを調整します",
    "",
    "■ エフェクトチェーン",
    "・カードは左から順にかかります。カードをドラッグすると並べ替えられます",
    "・スイッチでオン/オフ、歯車でプラグイン画面、\xef\xb8\x99 で移動・削除",
    "・カードをダブルクリックしてもプラグイン画面が開きます",
    "",
    "■ 動作の状態（CPU・音切れ）",
    "・ページ名の横の「● CPU ○%\xe3\x80\x80音切れ ○」が処理の重さと音切れの回数です。問題があるときだけ橙・赤になります",
    "・押すと詳しい画面（エフェクトごとの重さ・回数のリセットなど）が開きます",
    "・音切れが続くときは、バッファサイズを大きくするか、重いエフェクトをオフにしてください",
    "",
    "■ 試し録り（喋らずにエフェクトを調整する）",
    "1. 「● 録音」を押して数秒喋る（最大10秒。もう一度押すと止まる）",
    "2. 「▶ ループ再生」を押すと、録った声に今のエフェクトをかけて繰り返し流す",
    "   再生の音はモニター先（ヘッドホン）で聞きます。配信には今まで通りマイクの声が流れます",
    "3. 再生しながらつまみを動かして調整。プラグイン画面のメーターも再生音に合わせて動きます",
    "   「原音で聞く」でエフェクトなしと聞き比べ",
    "・録音はアプリの中だけで、ファイルには保存されません（終了すると消えます）",
    "",
    "■ スペクトラム",
    "・入力（原音）／出力（処理後）を切り替えて、音の成分を確認できます",
    "・FFT サイズを大きくすると細かく見えますが、動きはゆっくりになります",
    "",
    "■ 遅延を減らすには",
    "・バッファサイズを小さくします（音が途切れる場合は大きくします）",
    "・オーディオ設定の方式は「Windows Audio (安定モード)」がおすすめです（音切れを防ぎます）",
    "",
    "■ その他",
    "・×で閉じてもタスクトレイで動き続けます。完全に止めるときは左下の「Orlenza を終了」か、トレイの右クリック →「終了」",
    "・PC起動時の自動起動は「詳細設定」で切り替えます",
    "・文字が小さい／大きいときは「詳細設定」の「表示の大きさ」で変えられます",
    "・モニター（自分の声を聞く）は「モニター」ページでモニター先を選んでからオンにします",
};
}

juce::String MainComponent::helpPageText()
{
    juce::String text;

    // Every line, the last included, ends with a newline.
    for (const auto* line : helpLines)
        text << juce::String::fromUTF8 (line) << "\n";

    return text;
}

void MainComponent::buildHelpPage()
{
    auto& page = pages[helpPage];

    // Every text editor listens to the whole desktop's mouse, for which the framework polls the
    // pointer ten times a second: the text lives only while its page shows.
    page.onShowingChanged = [this, &page] (bool showing)
    {
        if (! showing)
        {
            // The scroll position is saved before the editor goes, so the next one can open at the
            // same place.
            if (auto* view = viewportOf (helpText.get()))
                helpScrollY = view->getViewPositionY();

            // Deleting the editor also removes it from the page, ending its desktop mouse
            // listening while the page is hidden.
            helpText = nullptr;
            return;
        }

        helpText = std::make_unique<juce::TextEditor>();
        helpText->setMultiLine (true, true);
        helpText->setReadOnly (true);
        helpText->setScrollbarsShown (true);
        helpText->setCaretVisible (false);
        helpText->setFont (juce::Font (16.0f, juce::Font::plain));
        helpText->setColour (juce::TextEditor::backgroundColourId, Palette::card);
        helpText->setColour (juce::TextEditor::outlineColourId, Palette::outline);
        // false: setting the text sends no change notification.
        helpText->setText (helpPageText(), false);
        page.addAndMakeVisible (*helpText);
    };

    page.onLayout = [this] (juce::Rectangle<int> area)
    {
        // A hidden page has no editor to lay out.
        if (helpText == nullptr)
            return;

        // The text is at most 900 pixels wide, on the left. The scroll position is restored only
        // after these bounds are set. std::exchange clears it, so later layouts, such as a window
        // resize, leave the user's scrolling alone.
        helpText->setBounds (area.withWidth (juce::jmin (area.getWidth(), 900)));

        // A text made anew shows the lines where the user left the last one.
        if (auto* view = viewportOf (helpText.get()); view != nullptr && helpScrollY.has_value())
            view->setViewPosition (0, *std::exchange (helpScrollY, std::nullopt));
    };
}
