# The shell's platform services: the channel through which a second copy asks the first to
# raise its window, and the host-firewall probe. QtCore, QtNetwork and QtDBus, no widgets.
find_package(Qt6 6.4 REQUIRED COMPONENTS DBus)
add_library(kestrone_shell_services STATIC
  HostFirewall.cpp
  HostFirewallNftables.cpp
  InstanceChannel.cpp
)
target_include_directories(kestrone_shell_services PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(kestrone_shell_services PUBLIC kestrone_platform Qt6::Core Qt6::Network Qt6::DBus)
