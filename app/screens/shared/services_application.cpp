#include "screens/shared/services_application.h"

ServicesApplication& services() {
    static ServicesApplication s;
    return s;
}
