// <engine/window_title.h>: the front end keeps the title and hands it to the driver.
#include <engine/window_title.h>

#include "platform/window/front_end_access.h"

void windowSetTitle(std::string_view title) {
  eng::window_services::setTitle(title);
}
