// What the windows ask of each other, answered in one place: the game knows every window, a
// window knows only this interface.
#include "core/token.h"
#include "game/best_results_window.h"
#include "game/credits_window.h"
#include "game/dialogs.h"
#include "game/exit_dialog.h"
#include "game/game.h"
#include "game/main_window.h"
#include "game/options_window.h"
#include "game/result_window.h"
#include "game/saved_games_window.h"
#include "game/skin_window.h"
#include "game/splash.h"

namespace game {

ui::Form& Game::mainForm() { return *mainWindow; }

void Game::showWindow(Window which) {
  switch (which) {
    case Window::Options:
      options->showModal();
      options->centreOver(*mainWindow);
      break;
    case Window::Credits:
      credits->centreOver(*mainWindow);
      credits->showModal();
      break;
    case Window::Exit:
      exitDialog->centreOver(*mainWindow);
      exitDialog->showModal();
      break;
    case Window::Skins:
      skinWindow->showModal();
      break;
  }
}

bool Game::askYesNo(const std::string& question) { return yesNo->AskYesNo(question); }

void Game::showSecondChanceNotice() {
  notice->centreOver(*mainWindow);
  notice->showModal();
}

void Game::showNotice(const std::string& text, const std::string& button) { notice->showWith(text, button); }
void Game::restoreNoticeTexts() { notice->restoreStandingTexts(); }

void Game::showExhaustedNotice() {
  exhaustedNotice->centreOver(*mainWindow);
  exhaustedNotice->show();
}

void Game::showBestResults() { bestResults->ShowBestResults(); }

void Game::offerResult(const model::Result& result) {
  if (!bestResults->LoadBestResults()) return;
  const model::ResultOffer offer = model::OfferFor(result, bestResults->BestTable);
  ResultEntryWindow& r = *resultEntry;
  if (offer.entryIndex >= 0) {
    r.setResult(result, offer.entryIndex);
    r.centreOver(*mainWindow);
    r.showModal();
    return;
  }
  if (offer.askInternet && askYesNo(bestResults->NotInTopQuestion)) {
    r.setResult(result, -1);
    r.setInternetOnly(true);
    r.showModal();
    r.setInternetOnly(false);
  }
}

void Game::openSavedGames(bool toSave) {
  if (toSave) {
    savedGames->openToSave();
  } else {
    savedGames->openToContinue();
  }
}

void Game::continueGame(const core::SavedGame& saved) { mainWindow->continueGame(saved); }

void Game::closeCurtain() {
  splash->alphaBlend = true;
  splash->alphaBlendValue = 0;
  splash->show();
}

bool Game::curtainStep() {
  SplashWindow& s = *splash;
  s.alphaBlend = true;
  if (s.alphaBlendValue < 220) {
    if (!s.visible()) s.show();
    s.alphaBlendValue = static_cast<std::uint8_t>(s.alphaBlendValue + 30);
    return false;
  }
  s.alphaBlendValue = 255;
  s.Timer1.setInterval(30);
  return true;
}

void Game::openCurtain(int interval) { splash->Timer1.setInterval(interval); }

// The curtain must already lie over the main window when the next fade starts.
void Game::primeCurtain() {
  SplashWindow& s = *splash;
  s.alphaBlend = true;
  s.alphaBlendValue = 1;
  s.show();
  s.setPosition(mainWindow->left, mainWindow->top);
  s.hide();
  s.alphaBlendValue = 255;
}

void Game::moveCurtainAlong() { splash->setPosition(mainWindow->left, mainWindow->top); }

void Game::openWebSite() { open(addresses.GameSiteAddress); }
void Game::openAuthorMail() { open("mailto: " + addresses.AuthorMailAddress + "?subject=ProtoVartija"); }
void Game::openHelpPage() { open(addresses.HelpPageAddress); }
void Game::openInternetResults() { open(core::InternetTableAddress(addresses.ResultsServer)); }

void Game::applyPlainLetters() {
  round.plainLetters();
  if (mainWindow) mainWindow->applyPlainLetters();
  for (GameDialog* d : std::initializer_list<GameDialog*>{bestResults.get(), credits.get(), exhaustedNotice.get(),
                                                           exitDialog.get(), savedGames.get(), options.get(),
                                                           notice.get(), resultEntry.get(), skinWindow.get()})
    if (d) d->applyPlainLetters();
}

void Game::programEnds() { mainWindow->programEnds(); }

}  // namespace game
