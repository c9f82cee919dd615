; The Kestro installer, packed by MakeInstaller.cmake (the build's target
; `installer`), which defines VERSION, VERSION4 (3.1.0.0), VENDOR, OUTPUT, ICON, SIZE_KB and the
; lists INSTALL_FILES and UNINSTALL_FILES of what goes into the folder.
; It installs for the user who runs it, with no administrator rights: the
; programs into their local programs folder, a Start-menu entry, and the
; uninstaller in Add/Remove Programs. /S installs silently; /D=FOLDER (last)
; names another folder.
; A 64-bit installer for the 64-bit programs (it also runs where Wine has no
; 32-bit half).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestro"
!define SETTINGS_KEY "Software\Kestro"

Name "Kestro ${VERSION}"
OutFile "${OUTPUT}"
InstallDir "$LOCALAPPDATA\Programs\Kestro"
InstallDirRegKey HKCU "${SETTINGS_KEY}" "InstallFolder"

VIProductVersion "${VERSION4}"
VIAddVersionKey "ProductName" "Kestro"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Kestro ${VERSION} setup"
VIAddVersionKey "CompanyName" "${VENDOR}"
VIAddVersionKey "LegalCopyright" "${VENDOR}"

!include "MUI2.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartWindow
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

Section "Kestro"
  SetShellVarContext current
  !include "${INSTALL_FILES}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The window keeps kestro.ini, its backups and the set log in the folder it
  ; starts in: the Start-menu entry starts it in the user's documents.
  SetOutPath "$DOCUMENTS"
  CreateShortCut "$SMPROGRAMS\Kestro.lnk" "$INSTDIR\kestro.exe" "" "$INSTDIR\kestro.exe" 0
  SetOutPath "$INSTDIR"

  WriteRegStr HKCU "${SETTINGS_KEY}" "InstallFolder" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Kestro"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${VENDOR}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kestro.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function StartWindow
  SetOutPath "$DOCUMENTS"
  Exec '"$INSTDIR\kestro.exe"'
  SetOutPath "$INSTDIR"
FunctionEnd

; Removes what was installed, nothing else: the user's kestro.ini, backups
; and set log stay where the window wrote them.
Section "Uninstall"
  SetShellVarContext current
  !include "${UNINSTALL_FILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Kestro.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "${SETTINGS_KEY}"
SectionEnd
