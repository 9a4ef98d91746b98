# Where a build looks for updates when its settings file does not say. Empty means nowhere.
set(QUORVANTA_UPDATE_HOST "" CACHE STRING "The web host of new builds, pages and reference data")
set(QUORVANTA_UPDATE_RECORD "" CACHE STRING "The DNS TXT record that lists the published versions")
set(QUORVANTA_UPDATE_PUBLISHER "" CACHE STRING "The name in the certificate that signs new builds")

foreach(name QUORVANTA_UPDATE_HOST QUORVANTA_UPDATE_RECORD QUORVANTA_UPDATE_PUBLISHER)
  set_property(SOURCE ${PROJECT_SOURCE_DIR}/addin/config/addin_context.cpp
               APPEND PROPERTY COMPILE_DEFINITIONS "${name}=\"${${name}}\"")
endforeach()
