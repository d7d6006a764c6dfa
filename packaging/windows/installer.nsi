; Fenwa-Setup-<version>.exe: a per-user install of fenwa.exe (no administrator
; rights) under %LOCALAPPDATA%\Programs\Fenwa, with WebView2Loader.dll beside
; it, a Start-menu entry, the fenwa: link protocol and an entry in the
; installed-apps list whose uninstaller keeps the user's data unless asked.
; Built by CMake (packaging/windows/CMakeLists.txt), which defines VERSION,
; NAME, IDENTIFIER, COMPANY, PROGRAM, LOADER and OUTFILE.
;
; Options: /S silent; /D=FOLDER another install folder. /RESTART (the updater's)
; waits for the running copy to end and starts the new one once installed.
; The uninstaller's /REMOVEDATA also removes the user's data in a silent run.
; 64-bit: fenwa.exe is, and Wine here runs 64-bit programs only.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${IDENTIFIER}"
!define PROTOCOL_KEY "Software\Classes\fenwa"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${NAME}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${NAME}"
VIAddVersionKey "CompanyName" "${COMPANY}"
VIAddVersionKey "FileDescription" "${NAME} Setup"
VIAddVersionKey "FileVersion" "${VERSION}.0"
VIAddVersionKey "ProductVersion" "${VERSION}.0"
VIAddVersionKey "LegalCopyright" "© ${COMPANY}"

!define MUI_FINISHPAGE_RUN "$INSTDIR\fenwa.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!define MUI_COMPONENTSPAGE_TEXT_TOP "Your library, history, settings and sign-in stay on this computer unless you tick the box below. / 除非勾选下面的选项，你的资料库、历史记录、设置和登录信息会保留在这台电脑上。"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

Var Restart

Function .onInit
  SetShellVarContext current
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/RESTART" $1
  ${IfNot} ${Errors}
    StrCpy $Restart 1
  ${EndIf}
FunctionEnd

; Waits up to 30 s until fenwa.exe in the install folder can be written: a copy
; that is still ending (the updater's) holds it open.
Function WaitForProgram
  StrCpy $1 0
  ${DoWhile} $1 < 300
    ${IfNot} ${FileExists} "$INSTDIR\fenwa.exe"
      Return
    ${EndIf}
    ClearErrors
    FileOpen $2 "$INSTDIR\fenwa.exe" a
    ${IfNot} ${Errors}
      FileClose $2
      Return
    ${EndIf}
    Sleep 100
    IntOp $1 $1 + 1
  ${Loop}
FunctionEnd

Section "${NAME}" SectionProgram
  SectionIn RO
  ; Whether a version was installed before: the program's hook is told "updated" then.
  ReadRegStr $3 HKCU "${UNINSTALL_KEY}" "DisplayVersion"
  Call WaitForProgram
  SetOutPath "$INSTDIR"
  File "/oname=fenwa.exe" "${PROGRAM}"
  File "/oname=WebView2Loader.dll" "${LOADER}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\fenwa.exe"

  WriteRegStr HKCU "${PROTOCOL_KEY}" "" "URL:fenwa"
  WriteRegStr HKCU "${PROTOCOL_KEY}" "URL Protocol" ""
  WriteRegStr HKCU "${PROTOCOL_KEY}\DefaultIcon" "" '"$INSTDIR\fenwa.exe",0'
  WriteRegStr HKCU "${PROTOCOL_KEY}\shell\open\command" "" '"$INSTDIR\fenwa.exe" "%1"'

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\fenwa.exe",0'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; The program's installer hook: it ends at once.
  ${If} $3 == ""
    ExecWait '"$INSTDIR\fenwa.exe" --install ${VERSION}'
  ${Else}
    ExecWait '"$INSTDIR\fenwa.exe" --updated ${VERSION}'
  ${EndIf}
  ${If} $Restart == 1
    Exec '"$INSTDIR\fenwa.exe"'
  ${EndIf}
SectionEnd

Section "un.${NAME}"
  SectionIn RO
  ExecWait '"$INSTDIR\fenwa.exe" --uninstall ${VERSION}'
  Delete "$SMPROGRAMS\${NAME}.lnk"
  ; The protocol only while it still names this copy.
  ReadRegStr $0 HKCU "${PROTOCOL_KEY}\shell\open\command" ""
  ${If} $0 == '"$INSTDIR\fenwa.exe" "%1"'
    DeleteRegKey HKCU "${PROTOCOL_KEY}"
  ${EndIf}
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Delete "$INSTDIR\fenwa.exe"
  Delete "$INSTDIR\WebView2Loader.dll"
  RMDir /r "$INSTDIR\packages"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd

Section /o "un.Also remove my data (library, history, settings, sign-in) / 同时删除我的资料" SectionData
  RMDir /r "$LOCALAPPDATA\${IDENTIFIER}"
  RMDir /r "$APPDATA\${IDENTIFIER}"
SectionEnd

Function un.onInit
  SetShellVarContext current
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVEDATA" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SectionData} ${SF_SELECTED}
  ${EndIf}
FunctionEnd
