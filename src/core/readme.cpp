#include "core/readme.h"

#include "core/cp1257.h"

#ifndef PV_GAME_SITE
#define PV_GAME_SITE "https://protovartija.lt"
#endif
#ifndef PV_AUTHOR_MAIL
#define PV_AUTHOR_MAIL "info@protovartija.lt"
#endif

namespace core {

LineList ReadmeText() {
  static const char* const kLines[] = {
      "ProtoVartija 2.04",
      "     2004 01 25",
      "",
      "Kūrėjų el. paštas: " PV_AUTHOR_MAIL,
      "Žaidimo svetainė: " PV_GAME_SITE,
      "Pokalbiai apie žaidimą: " PV_GAME_SITE "/pokalbiai",
      "",
      "Radę klaidą, parašykite mums el. paštu " PV_AUTHOR_MAIL ": ką darėte ir kas nutiko.",
      "",
      "DĖMESIO! Jei sistemos šriftai didesni nei 96 dpi, žaidimo langai atrodo iškraipyti.",
      "Žaidimui reikia tik 96 dpi šriftų ir 32 bitų spalvų.",
      "",
      "Versijų istorija",
      "2.04 - žaidimą galima valdyti klaviatūra, klavišus galima pasirinkti;",
      "       lietuviškas raides galima pakeisti lotyniškomis.",
      "2.03 - apvalkalai (skins): žaidimo išvaizdą galima keisti.",
      "2.02 - žaidimą galima išsaugoti ir vėliau tęsti.",
      "2.01 - rezultatą galima palyginti su rezultatų lentele internete.",
      "2.00 - nauja išvaizda, septyni lygiai ir kelių ciklų žaidimas.",
      "1.10 - klausimai nesikartoja, kol neužduoti visi lygio klausimai.",
      "1.00 - pirmoji vieša versija, geriausių rezultatų lentelė.",
      "0.50 - pagalbos: atsakymo pašalinimas ir klausimo praleidimas.",
      "0.10 - pirmoji bandomoji versija.",
      "",
      "Ateities planai",
      "- daugiau klausimų kiekviename lygyje;",
      "- naujų apvalkalų;",
      "- klausimų rengyklė, kad klausimus galėtų kurti patys žaidėjai.",
      "",
      "Naujausią ProtoVartiją rasite svetainėje " PV_GAME_SITE,
  };
  LineList text;
  for (const char* line : kLines) text.append(cp(line));
  return text;
}

}  // namespace core
