; The Windows installer, orvanta-tool-VERSION-setup.exe: installs for every user of the
; machine what the portable zip holds into Program Files, with Start-menu entries for the window
; and its demo, orvanta-cli.exe added to the machine's PATH on request, an uninstaller and an
; entry in Windows' list of installed apps.
; makensis -DVERSION=1.2 -DSTAGE=<the installed tree> -DINSTALLED_LIST=<its list, ListInstalled.cmake>
;          -DICON=<program icon> -DPATH_ENTRY=<orvanta-path-entry.exe> -DOUTFILE=<exe>
; Silent: setup.exe /S [/ADDTOPATH] [/D=FOLDER], and uninstall.exe /S.
Unicode true
Target amd64-unicode
ManifestSupportedOS all
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define PRODUCT "Orvanta Tool"
!define PUBLISHER "Orvanta"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvantaTool"
!define SETTINGS_KEY "Software\Orvanta\Orvanta Tool"
!define START_MENU "$SMPROGRAMS\${PRODUCT}"
; orvanta-path-entry.exe's exit statuses (packaging/windows/installer/path-entry/main.cpp).
!define PATH_EDITED 0
!define PATH_NOTHING_TO_EDIT 1

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${SETTINGS_KEY}" "InstallDir"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2024 Orvanta, MIT License"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; The installer runs elevated: the window is started through Explorer, as the user logged in.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartWindowAsUser
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "${PRODUCT}" SectionProgram
  SectionIn RO
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "${START_MENU}"
  CreateShortcut "${START_MENU}\${PRODUCT}.lnk" "$INSTDIR\orvanta-tool.exe"
  CreateShortcut "${START_MENU}\${PRODUCT} demo.lnk" "$INSTDIR\orvanta-tool-demo.exe"

  WriteRegStr HKLM "${SETTINGS_KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\orvanta-tool.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The PATH is edited by orvanta-path-entry.exe, unpacked into the temporary folder: NSIS's
; strings would cut a long PATH short. $0: add or remove; then $1 its exit status, $2 what it said
; (never the PATH itself).
!macro EditMachinePath
  InitPluginsDir
  File "/oname=$PLUGINSDIR\orvanta-path-entry.exe" "${PATH_ENTRY}"
  StrCpy $2 ""
  nsExec::ExecToStack '"$PLUGINSDIR\orvanta-path-entry.exe" $0 "$INSTDIR"'
  Pop $1
  ${If} $1 != error
    Pop $2
  ${EndIf}
  DetailPrint $2
  ${If} $1 == ${PATH_EDITED}
    ; Programs started afterwards, from Explorer, see the new PATH.
    SendMessage ${HWND_BROADCAST} ${WM_WININICHANGE} 0 "STR:Environment" /TIMEOUT=1000
  ${ElseIf} $1 != ${PATH_NOTHING_TO_EDIT}
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(PATH_NOT_CHANGED)" /SD IDOK
  ${EndIf}
!macroend

Section /o "Add orvanta-cli to the PATH" SectionPath
  StrCpy $0 add
  !insertmacro EditMachinePath
  ; Only an entry this install added is taken out again by the uninstaller.
  ${If} $1 == ${PATH_EDITED}
    WriteRegDWORD HKLM "${SETTINGS_KEY}" "AddedToPath" 1
  ${EndIf}
SectionEnd

LangString DESC_Program ${LANG_ENGLISH} "The window, its demo on simulated instruments, and orvanta-cli.exe."
LangString DESC_Path ${LANG_ENGLISH} "Lets a command prompt run orvanta-cli from any folder."
LangString PATH_NOT_CHANGED ${LANG_ENGLISH} "The PATH was not changed (orvanta-path-entry.exe: $1).$\r$\n$2"
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionProgram} $(DESC_Program)
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionPath} $(DESC_Path)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  SetRegView 64
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/ADDTOPATH" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SectionPath}
  ${EndIf}
FunctionEnd

Function StartWindowAsUser
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\orvanta-tool.exe"'
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Uninstall"
  SetShellVarContext all
  ReadRegDWORD $0 HKLM "${SETTINGS_KEY}" "AddedToPath"
  ${If} $0 == 1
    StrCpy $0 remove
    !insertmacro EditMachinePath
  ${EndIf}

  Delete "${START_MENU}\${PRODUCT}.lnk"
  Delete "${START_MENU}\${PRODUCT} demo.lnk"
  RMDir "${START_MENU}"
  !include "${INSTALLED_LIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKLM "Software\Orvanta"
SectionEnd
