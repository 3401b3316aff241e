; The Windows installer of ProtoVartija: a per-user installation (no administrator rights, so
; the game can write its own files in its folder), a Start-menu entry and an uninstaller.
; Diegiklis runs as the last step. Built by scripts/build-windows.sh:
;   makensis -INPUTCHARSET UTF8 -DGAMEDIR=<assembled folder> -DICON=<.ico> -DOUTFILE=<setup.exe>
;            [-DGAME_SITE=<address>] [-DHELP_PAGE=<address>] protovartija.nsi
; A 64-bit installer: the game is a 64-bit program, and wine64 alone runs the tests.
; Every text the player reads is ours, in Lithuanian: the stock Lithuanian strings have
; mistakes and name buttons the pages do not have.
Target amd64-unicode
!define VERSION "2.04"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ProtoVartija"
!ifndef GAMEDIR
  !error "GAMEDIR (the assembled Windows game folder) is required"
!endif
!ifndef OUTFILE
  !define OUTFILE "ProtoVartija-${VERSION}-setup.exe"
!endif
!ifndef GAME_SITE
  !define GAME_SITE "https://protovartija.lt"
!endif
!ifndef HELP_PAGE
  !define HELP_PAGE "https://protovartija.lt/pagalba"
!endif

Name "ProtoVartija ${VERSION}"
Caption "ProtoVartijos ${VERSION} diegimas"
UninstallCaption "ProtoVartijos ${VERSION} pašalinimas"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\ProtoVartija"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
ManifestDPIAware false
BrandingText "ProtoVartija ${VERSION}"
; The window title stays the caption: the stock sub-captions ("Panaikinama") are not added.
SubCaption 0 " "
SubCaption 1 " "
SubCaption 2 " "
SubCaption 3 " "
SubCaption 4 " "
UninstallSubCaption 0 " "
UninstallSubCaption 1 " "
UninstallSubCaption 2 " "
UninstallButtonText "&Pašalinti"
ShowInstDetails nevershow
ShowUninstDetails nevershow

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "nsDialogs.nsh"
!ifdef ICON
  !define MUI_ICON "${ICON}"
  !define MUI_UNICON "${ICON}"
!endif

!define MUI_ABORTWARNING
!define MUI_ABORTWARNING_TEXT "Ar tikrai nutraukti ProtoVartijos diegimą?"
!define MUI_UNABORTWARNING
!define MUI_UNABORTWARNING_TEXT "Ar tikrai nutraukti ProtoVartijos pašalinimą?"

!define MUI_WELCOMEPAGE_TITLE "ProtoVartijos ${VERSION} diegimas"
!define MUI_WELCOMEPAGE_TEXT "Ši programa įdiegs žinių žaidimą ProtoVartiją ${VERSION} į jūsų kompiuterį.$\r$\n$\r$\n\
Jei ProtoVartija jau įdiegta, jos programa ir duomenys bus pakeisti naujais, o jūsų rezultatai, \
išsaugoti žaidimai ir nustatymai liks.$\r$\n$\r$\nPaspauskite „Toliau“."
!insertmacro MUI_PAGE_WELCOME

; Shown only while the game runs from the folder it would be installed into: its files cannot
; be replaced then. "Toliau" looks again.
Page custom RunningPage RunningLeave

!define MUI_PAGE_HEADER_TEXT "Įdiegimo aplankas"
!define MUI_PAGE_HEADER_SUBTEXT "Pasirinkite aplanką, į kurį bus įdiegta ProtoVartija."
!define MUI_DIRECTORYPAGE_TEXT_TOP "ProtoVartija bus įdiegta į žemiau nurodytą aplanką. Norėdami ją įdiegti \
kitur, paspauskite „Pasirinkti...“ ir nurodykite kitą aplanką. Tada paspauskite „Įdiegti“."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Įdiegimo aplankas"
!insertmacro MUI_PAGE_DIRECTORY

!define MUI_PAGE_HEADER_TEXT "Diegiama"
!define MUI_PAGE_HEADER_SUBTEXT "Palaukite, kol ProtoVartija bus įdiegta."
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "Įdiegimas baigtas"
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "ProtoVartija įdiegta sėkmingai."
!define MUI_INSTFILESPAGE_ABORTHEADER_TEXT "Įdiegimas nutrauktas"
!define MUI_INSTFILESPAGE_ABORTHEADER_SUBTEXT "ProtoVartija įdiegta ne iki galo."
!insertmacro MUI_PAGE_INSTFILES
; The page leaves these set (it clears two other names), so that the next page would see them.
!undef MUI_INSTFILESPAGE_ABORTHEADER_TEXT
!undef MUI_INSTFILESPAGE_ABORTHEADER_SUBTEXT

!define MUI_FINISHPAGE_TITLE "ProtoVartija įdiegta"
!define MUI_FINISHPAGE_TEXT "ProtoVartija ${VERSION} įdiegta į jūsų kompiuterį, o jos nuoroda – į darbalaukį.$\r$\n$\r$\n\
Paspauskite „Baigti“."
!define MUI_FINISHPAGE_BUTTON "&Baigti"
!insertmacro MUI_PAGE_FINISH

; The uninstaller: one page that says what goes and asks about the player's own files, then
; the progress page.
UninstPage custom un.AskPage un.AskLeave
!define MUI_PAGE_HEADER_TEXT "Šalinama"
!define MUI_PAGE_HEADER_SUBTEXT "Palaukite, kol ProtoVartija bus pašalinta."
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "Pašalinimas baigtas"
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "ProtoVartija pašalinta."
!define MUI_INSTFILESPAGE_ABORTHEADER_TEXT "Pašalinimas nutrauktas"
!define MUI_INSTFILESPAGE_ABORTHEADER_SUBTEXT "ProtoVartija pašalinta ne iki galo."
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Lithuanian"

VIProductVersion "2.4.0.0"
VIAddVersionKey /LANG=${LANG_LITHUANIAN} "ProductName" "ProtoVartija"
VIAddVersionKey /LANG=${LANG_LITHUANIAN} "CompanyName" "ProtoVartija"
VIAddVersionKey /LANG=${LANG_LITHUANIAN} "FileDescription" "ProtoVartijos diegimo programa"
VIAddVersionKey /LANG=${LANG_LITHUANIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_LITHUANIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_LITHUANIAN} "LegalCopyright" "ProtoVartijos komanda"

; Whether the game runs from $INSTDIR: Windows (and wine) keeps a running program's file from
; being opened for writing. A game run from another folder is no reason to wait. Sets $R9 to
; 1 or 0.
!macro GAME_RUNS un
  Function ${un}GameRuns
    StrCpy $R9 0
    ${If} ${FileExists} "$INSTDIR\ProtoVartija.exe"
      ClearErrors
      FileOpen $R8 "$INSTDIR\ProtoVartija.exe" a
      ${If} ${Errors}
        StrCpy $R9 1
      ${Else}
        FileClose $R8
      ${EndIf}
    ${EndIf}
  FunctionEnd

  ; Before any file changes (the pages have asked already; this is for a silent run and a
  ; game started since): until the game is closed, asked, then looked at again. Giving up, or
  ; a silent run, ends the run with exit code 3 and nothing changed.
  Function ${un}WaitForTheGame
    ${Do}
      Call ${un}GameRuns
      ${If} $R9 = 0
        Return
      ${EndIf}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "ProtoVartija dabar veikia, todėl jos failai negali būti pakeisti.$\r$\n\
Išeikite iš žaidimo ir bandykite dar kartą." /SD IDCANCEL IDRETRY again
      SetErrorLevel 3
      Quit
      again:
    ${Loop}
  FunctionEnd
!macroend
!insertmacro GAME_RUNS ""
!insertmacro GAME_RUNS "un."

Section "ProtoVartija"
  Call WaitForTheGame
  SetOutPath "$INSTDIR"
  ; The program and its data are replaced on every installation...
  File /r /x "user" /x "svs" /x "game.cfg" /x "key.cfg" "${GAMEDIR}/*.*"
  ; ...the player's results, used-question memory, saved games and settings never.
  SetOverwrite off
  File "${GAMEDIR}/game.cfg"
  SetOutPath "$INSTDIR\user"
  File /r "${GAMEDIR}/user/*.*"
  CreateDirectory "$INSTDIR\svs"
  SetOverwrite on

  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Pasalinti.exe"
  CreateDirectory "$SMPROGRAMS\ProtoVartija"
  CreateShortcut "$SMPROGRAMS\ProtoVartija\ProtoVartija.lnk" "$INSTDIR\ProtoVartija.exe" "" "$INSTDIR\ProtoVartija.exe" 0
  CreateShortcut "$SMPROGRAMS\ProtoVartija\Pašalinti ProtoVartiją.lnk" "$INSTDIR\Pasalinti.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "ProtoVartija ${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ProtoVartija.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "ProtoVartijos komanda"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "HelpLink" "${HELP_PAGE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${GAME_SITE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Pasalinti.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Pasalinti.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; The date as the system's list of programs reads it (YYYYMMDD, local time) and the size
  ; of the game folder in KiB.
  ${GetTime} "" "L" $0 $1 $2 $3 $4 $5 $6
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallDate" "$2$1$0"
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; Last, as the game always intended: Diegiklis, started in the game folder, makes the
  ; desktop shortcut, registers the fonts and starts the game.
  SetOutPath "$INSTDIR"
  ExecWait '"$INSTDIR\Diegiklis.exe"'
SectionEnd

Var RunningText
Function RunningPage
  Call GameRuns
  ${If} $R9 = 0
    Abort  ; not running: no page
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "ProtoVartija veikia" "Išeikite iš žaidimo, kad ProtoVartiją būtų galima įdiegti."
  nsDialogs::Create 1018
  Pop $0
  ${If} $0 == error
    Abort
  ${EndIf}
  ${NSD_CreateLabel} 0 0 100% 40u "ProtoVartija dabar veikia iš aplanko$\r$\n$INSTDIR,$\r$\ntodėl jos failai negali būti pakeisti."
  Pop $0
  ${NSD_CreateLabel} 0 48u 100% 24u "Išeikite iš žaidimo ir paspauskite „Toliau“."
  Pop $RunningText
  nsDialogs::Show
FunctionEnd

Function RunningLeave
  Call GameRuns
  ${If} $R9 = 1
    ${NSD_SetText} $RunningText "ProtoVartija vis dar veikia. Išeikite iš žaidimo ir paspauskite „Toliau“."
    Abort  ; stays on the page
  ${EndIf}
FunctionEnd

; The uninstaller's page: what goes, and a box for the player's own files, left unticked.
Var RemovePlayerFiles
Var RemoveBox
Var UnRunningText
Function un.AskPage
  !insertmacro MUI_HEADER_TEXT "ProtoVartijos pašalinimas" "ProtoVartija bus pašalinta iš jūsų kompiuterio."
  nsDialogs::Create 1018
  Pop $0
  ${If} $0 == error
    Abort
  ${EndIf}
  ${NSD_CreateLabel} 0 0 100% 24u "ProtoVartija bus pašalinta iš aplanko$\r$\n$INSTDIR"
  Pop $0
  ${NSD_CreateLabel} 0 30u 100% 30u "Jūsų rezultatai, naudotų klausimų atmintis, išsaugoti žaidimai ir \
nustatymai (game.cfg, key.cfg) liks šiame aplanke, nebent pažymėsite langelį žemiau."
  Pop $0
  ${NSD_CreateCheckbox} 0 64u 100% 12u "Pašalinti ir &mano rezultatus, išsaugotus žaidimus bei nustatymus"
  Pop $RemoveBox
  ${If} $RemovePlayerFiles == 1
    ${NSD_Check} $RemoveBox
  ${EndIf}
  ${NSD_CreateLabel} 0 88u 100% 12u "Paspauskite „Pašalinti“."
  Pop $0
  ; Filled in when the game runs.
  ${NSD_CreateLabel} 0 104u 100% 24u ""
  Pop $UnRunningText
  nsDialogs::Show
FunctionEnd

Function un.AskLeave
  Call un.GameRuns
  ${If} $R9 = 1
    ${NSD_SetText} $UnRunningText "ProtoVartija dabar veikia, todėl jos negalima pašalinti. Išeikite iš žaidimo \
ir paspauskite „Pašalinti“ dar kartą."
    Abort  ; stays on the page
  ${EndIf}
  ${NSD_GetState} $RemoveBox $RemovePlayerFiles
  ${If} $RemovePlayerFiles == ${BST_CHECKED}
    StrCpy $RemovePlayerFiles 1
  ${Else}
    StrCpy $RemovePlayerFiles 0
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Call un.WaitForTheGame
  ; The program and its data.
  Delete "$INSTDIR\ProtoVartija.exe"
  Delete "$INSTDIR\Diegiklis.exe"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\skaityk.txt"
  Delete "$INSTDIR\klausimai.txt"
  Delete "$INSTDIR\icon.png"
  RMDir /r "$INSTDIR\kls"
  RMDir /r "$INSTDIR\skins"
  RMDir /r "$INSTDIR\fonts"
  RMDir /r "$INSTDIR\avi"
  ; The player's own files (results, used-question memory, saved games, settings) only when
  ; asked; a silent uninstall keeps them.
  ${If} $RemovePlayerFiles == 1
    RMDir /r "$INSTDIR\user"
    RMDir /r "$INSTDIR\svs"
    Delete "$INSTDIR\game.cfg"
    Delete "$INSTDIR\key.cfg"
  ${EndIf}
  Delete "$DESKTOP\ProtoVartija.lnk"
  RMDir /r "$SMPROGRAMS\ProtoVartija"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Delete "$INSTDIR\Pasalinti.exe"
  RMDir "$INSTDIR"
SectionEnd
