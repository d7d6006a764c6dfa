# The WebView2 SDK of the Windows window (host/shell/webview2/): its headers and
# WebView2Loader.dll, which the window loads at run time. Either a folder that
# FENWA_WEBVIEW2_SDK names (an unpacked Microsoft.Web.WebView2 package, as a
# cache setting or in the environment), or the pinned package restored by
# `dotnet restore` into the build folder and checked against its SHA-512. Never
# copied into the tree.
#
# Sets FENWA_WEBVIEW2_INCLUDE_DIR and FENWA_WEBVIEW2_LOADER; both stay empty
# where there is neither dotnet nor the setting (the window is not built).
set(FENWA_WEBVIEW2_VERSION 1.0.2903.40)
set(FENWA_WEBVIEW2_SHA512 a432d2ae9ca66b7c723865e5c37028c32ed771e05d7896ee919cca2d574f085bf27e79fc3eb08bca5327e9ce39ea36b44dc38e6a5f0875009538d0d153638693)
set(FENWA_WEBVIEW2_SDK "$ENV{FENWA_WEBVIEW2_SDK}" CACHE PATH "An unpacked Microsoft.Web.WebView2 package to use instead of restoring the pinned one")
set(FENWA_WEBVIEW2_INCLUDE_DIR "")
set(FENWA_WEBVIEW2_LOADER "")

function(fenwa_webview2_use root how)
  set(include ${root}/build/native/include)
  set(loader ${root}/build/native/x64/WebView2Loader.dll)
  foreach(file ${include}/WebView2.h ${include}/WebView2EnvironmentOptions.h ${loader})
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "WebView2 SDK (${how}): ${file} is missing")
    endif()
  endforeach()
  set(FENWA_WEBVIEW2_INCLUDE_DIR ${include} PARENT_SCOPE)
  set(FENWA_WEBVIEW2_LOADER ${loader} PARENT_SCOPE)
  message(STATUS "WebView2 SDK: ${how}")
endfunction()

find_program(FENWA_DOTNET dotnet)
if(FENWA_WEBVIEW2_SDK)
  fenwa_webview2_use(${FENWA_WEBVIEW2_SDK} "FENWA_WEBVIEW2_SDK=${FENWA_WEBVIEW2_SDK}")
elseif(FENWA_DOTNET)
  set(restore ${CMAKE_BINARY_DIR}/_deps/webview2)
  set(package ${restore}/packages/microsoft.web.webview2/${FENWA_WEBVIEW2_VERSION})
  set(nupkg ${package}/microsoft.web.webview2.${FENWA_WEBVIEW2_VERSION}.nupkg)
  if(NOT EXISTS ${nupkg})
    configure_file(${CMAKE_CURRENT_LIST_DIR}/../packaging/windows/webview2-sdk.csproj ${restore}/project/webview2-sdk.csproj @ONLY)
    # dotnet's own home, caches and scratch files stay inside the build folder.
    file(MAKE_DIRECTORY ${restore}/home ${restore}/tmp)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DOTNET_CLI_HOME=${restore}/home HOME=${restore}/home
        XDG_DATA_HOME=${restore}/home/data XDG_CONFIG_HOME=${restore}/home/config TMPDIR=${restore}/tmp
        NUGET_HTTP_CACHE_PATH=${restore}/http-cache NUGET_PLUGINS_CACHE_PATH=${restore}/plugins-cache
        DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1 DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1
        ${FENWA_DOTNET} restore ${restore}/project/webview2-sdk.csproj --packages ${restore}/packages
      OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
    if(failed OR NOT EXISTS ${nupkg})
      message(FATAL_ERROR "WebView2 SDK: `dotnet restore` of Microsoft.Web.WebView2 ${FENWA_WEBVIEW2_VERSION} failed "
        "(is the NuGet registry reachable?). Set FENWA_WEBVIEW2_SDK to an unpacked package folder instead.\n${output}")
    endif()
  endif()
  file(SHA512 ${nupkg} actual)
  if(NOT actual STREQUAL FENWA_WEBVIEW2_SHA512)
    file(REMOVE_RECURSE ${package})
    message(FATAL_ERROR "WebView2 SDK: ${nupkg} has SHA-512 ${actual}, expected ${FENWA_WEBVIEW2_SHA512}")
  endif()
  fenwa_webview2_use(${package} "Microsoft.Web.WebView2 ${FENWA_WEBVIEW2_VERSION}, restored by dotnet")
else()
  message(STATUS "WebView2 SDK: neither dotnet nor FENWA_WEBVIEW2_SDK is present, so the Windows window is not built "
    "(fenwa.exe runs --invoke only)")
endif()
