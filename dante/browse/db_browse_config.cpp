/*
 * Fills in the default network configuration and ignores a null pointer.
 */
#include "dante/browse/db_browse_config.h"

void db_browse_network_config_init(db_browse_network_config* config) {
    if (config == nullptr) return;
    *config = {1, {0, 0}, 0xFFFFFFFFu, 1, 30, 0};
}
