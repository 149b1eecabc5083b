; QuorvelSetup.exe: installs the client for the current user, without
; administrator rights, into the user's local application-data folder.
; The update window starts it with /silent: no questions, and the new client
; starts when the files are in place.
;   makensis -DSTAGE=<deployed files> -DOUTFILE=<exe> -DVERSION=<x.y> installer.nsi
; installer.sh writes STAGE.files.nsh and STAGE.unfiles.nsh beside the staged
; folder: what to install and, for the uninstaller, exactly that to remove.

; A 64-bit installer for the 64-bit client (and for a Wine without 32-bit support).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!ifndef STAGE
  !error "STAGE (the folder of deployed files) is not set"
!endif
!ifndef OUTFILE
  !define OUTFILE "QuorvelSetup.exe"
!endif
!ifndef VERSION
  !define VERSION "4.0"
!endif

!define APPNAME "Quorvel B2B"
!define APPEXE "quorvel.exe"
!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\QuorvelB2B"

Name "${APPNAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\QuorvelB2B"
InstallDirRegKey HKCU "${UNINSTKEY}" "InstallLocation"
BrandingText "Quorvel Otomotiv"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1055 "ProductName" "${APPNAME}"
VIAddVersionKey /LANG=1055 "FileDescription" "${APPNAME} kurulumu"
VIAddVersionKey /LANG=1055 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1055 "CompanyName" "Quorvel Otomotiv"
VIAddVersionKey /LANG=1055 "LegalCopyright" "Quorvel Otomotiv"

!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${APPEXE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Turkish"

Var Updating ; 1 when started with /silent (by the update window)

Function .onInit
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/silent" $R1
  ${IfNot} ${Errors}
    StrCpy $Updating 1
    SetSilent silent
  ${EndIf}
FunctionEnd

; The client that started the update ends right after; its files stay locked
; until it has. Waits (for at most 30 s) until the old program can be removed.
Function WaitForOldClient
  StrCpy $0 0
  ${DoWhile} ${FileExists} "$INSTDIR\${APPEXE}"
    ClearErrors
    Delete "$INSTDIR\${APPEXE}"
    ${IfNot} ${Errors}
    ${AndIfNot} ${FileExists} "$INSTDIR\${APPEXE}"
      ${Break}
    ${EndIf}
    IntOp $0 $0 + 1
    ${If} $0 > 60
      ${Break}
    ${EndIf}
    Sleep 500
  ${Loop}
FunctionEnd

Section "Quorvel B2B" SecMain
  SectionIn RO
  SetOutPath "$INSTDIR"
  Call WaitForOldClient
  SetOverwrite on
  !include "${STAGE}.files.nsh"

  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${APPNAME}.lnk" "$INSTDIR\${APPEXE}"

  WriteRegStr HKCU "${UNINSTKEY}" "DisplayName" "${APPNAME}"
  WriteRegStr HKCU "${UNINSTKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTKEY}" "Publisher" "Quorvel Otomotiv"
  WriteRegStr HKCU "${UNINSTKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTKEY}" "DisplayIcon" "$INSTDIR\${APPEXE}"
  WriteRegStr HKCU "${UNINSTKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTKEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTKEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTKEY}" "EstimatedSize" $0

  ; After an update the program comes back by itself.
  ${If} $Updating == 1
    Exec '"$INSTDIR\${APPEXE}"'
  ${EndIf}
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${APPNAME}.lnk"
  ; Only what the installer put there; the settings (ayar.ini) live in the
  ; roaming folder and stay.
  !include "${STAGE}.unfiles.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTKEY}"
SectionEnd
