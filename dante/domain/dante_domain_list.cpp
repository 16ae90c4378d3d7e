#include "dante/domain/dante_domain_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

aud_error dante_domain_list_reserve(dante_domain_list* list, size_t n) {
    if (list == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (n <= list->capacity) return AUD_SUCCESS;
    const size_t capacity = std::max(n, 2 * list->capacity);
    auto* entries =
        static_cast<dante_domain*>(std::realloc(list->entries, capacity * sizeof(dante_domain)));
    if (entries == nullptr) return AUD_ERR_NOMEMORY;
    std::memset(entries + list->capacity, 0, (capacity - list->capacity) * sizeof(dante_domain));
    list->entries = entries;
    list->capacity = capacity;
    return AUD_SUCCESS;
}

aud_error dante_domain_list_reset_with_adhoc(dante_domain_list* list, size_t n) {
    const aud_error result = dante_domain_list_reserve(list, n + 1);
    if (result != AUD_SUCCESS) return result;
    list->count = 1;
    dante_domain_set_adhoc(&list->entries[0]);
    return AUD_SUCCESS;
}

const dante_domain* dante_domain_list_find(const dante_domain_list* list, const uint8_t* uuid) {
    if (list == nullptr || uuid == nullptr) return nullptr;
    for (size_t i = 0; i < list->count; ++i) {
        if (dante_domain_uuid_compare(list->entries[i].uuid, uuid) == 0) return &list->entries[i];
    }
    return nullptr;
}

void dante_domain_list_free(dante_domain_list* list) {
    if (list == nullptr) return;
    std::free(list->entries);
    *list = dante_domain_list{};
}
