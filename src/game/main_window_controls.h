// The main window's controls: the menu, the chrome, and the game screen the round's view is
// drawn on. The names in comments are the controls' names in the window's layout.
#pragma once

#include "game/game.h"
#include "ui/ui.h"

namespace game {

// The menu's and the game screen's text colour, which the hover glow starts from.
inline constexpr ui::Colour kBaseTextColour = ui::rgb(145, 148, 167);

struct MainWindowControls {
  MainWindowControls(ui::Form& window, Game& game);

  // Background, banner, logo, menu.
  ui::Shape& backgroundShape;  // Shape1
  ui::Image& bannerPicture;    // Image1
  ui::Image& Logo;
  ui::Image& menuButton1;           // b1
  ui::Image& menuButton2;           // b2
  ui::Image& menuButton3;           // b3
  ui::Image& menuButton4;           // b4
  ui::Image& menuButton5;           // b5
  ui::Image& menuButton6;           // b6
  ui::Image* menuButtons[7];        // b
  ui::Label* menuLabels[8];         // menu
  ui::Label& startLabel;            // Label2
  ui::Label& continueLabel;         // Label3
  ui::Label& bestResultsLabel;      // Label4
  ui::Label& optionsLabel;          // Label5
  ui::Label& helpLabel;             // Label6
  ui::Label& aboutLabel;            // Label7
  ui::Label& questionCountLabel;    // sk_view
  ui::Label& madeByLabel;           // aa22
  ui::Label& mailLabel;             // Label1
  ui::Label& siteLabel;             // aa33
  ui::Label& internetResultsLabel;  // inetas
  // Chrome.
  ui::Label& closeLabel;     // Label10
  ui::Label& minimiseLabel;  // Label11
  ui::Label& skinLabel;      // Aplinka
  ui::Label& backLabel;      // grizti
  ui::Label& saveLabel;      // saugot
  // Ladder and score.
  ui::Image& ladderPicture;    // taskai
  ui::Label* ladderLabels[8];  // tsk
  ui::Image& scorePicture;     // taskaj
  ui::Label& scoreLabel;       // Label9
  // Helps.
  ui::Image& helpsPicture;     // pagalbos
  ui::Image& removeHelp;       // p1
  ui::Image& removeHelpLit;    // p11
  ui::Image& skipHelp;         // p2
  ui::Image& skipHelpLit;      // p22
  ui::Label& removeHelpCount;  // liko1
  ui::Label& skipHelpCount;    // liko2
  // Question and answers.
  ui::Image& questionPicture;   // Klausimas
  ui::Label& questionLabel;     // kls
  ui::Image& answerPicture1;    // Atsakymas1
  ui::Image& answerPicture2;    // Atsakymas2
  ui::Image& answerPicture3;    // Atsakymas3
  ui::Label& answerLabel1;      // ats1
  ui::Label& answerLabel2;      // Ats2
  ui::Label& answerLabel3;      // Ats3
  ui::Image& cycleDonePicture;  // finish
  ui::Image& playAgainButton;   // pernaujas
  // The panel.
  ui::Image& panel;             // Lentele
  ui::Shape& panelButtonFrame;  // Shape
  ui::Label& panelText;         // Zodis
  ui::Label& yesLabel;          // Taip
  ui::Label& noLabel;           // Ne
  ui::Image& rightBanner;       // tBit
  ui::Image& wrongBanner;       // nBit

  ui::Timer glowTimer;     // L6T
  ui::Timer curtainTimer;  // spstart
  ui::Timer bannerTimer;   // laikyt
};

}  // namespace game
