/*
 * Relinks nodes that live inside caller-owned items; nothing is allocated or freed here. The
 * inserting functions first take the node out through aud_list_remove, so a node can change lists
 * or places without a separate removal. Each operation keeps count, head, tail and the neighbour
 * links in step, and there is no locking, so callers must serialise access.
 */
#include "dante/runtime/aud_list.h"

void aud_list_remove(aud_list_node* node) {
    if (node == nullptr || node->list == nullptr) return;
    aud_list* list = node->list;
    if (node->prev != nullptr) {
        node->prev->next = node->next;
    } else {
        list->head = node->next;
    }
    if (node->next != nullptr) {
        node->next->prev = node->prev;
    } else {
        list->tail = node->prev;
    }
    --list->count;
    // A null list marks the node as unlinked, so a second removal does nothing.
    node->list = nullptr;
    node->next = nullptr;
    node->prev = nullptr;
}

void aud_list_push_front(aud_list* list, aud_list_node* node) {
    if (list == nullptr || node == nullptr) return;
    aud_list_remove(node);
    node->list = list;
    node->prev = nullptr;
    node->next = list->head;
    if (list->head != nullptr) {
        list->head->prev = node;
    } else {
        list->tail = node;
    }
    list->head = node;
    ++list->count;
}

void aud_list_push_back(aud_list* list, aud_list_node* node) {
    if (list == nullptr || node == nullptr) return;
    aud_list_remove(node);
    node->list = list;
    node->next = nullptr;
    node->prev = list->tail;
    if (list->tail != nullptr) {
        list->tail->next = node;
    } else {
        list->head = node;
    }
    list->tail = node;
    ++list->count;
}

void aud_list_insert_after(aud_list_node* position, aud_list_node* node) {
    if (position == nullptr || node == nullptr || position == node || position->list == nullptr) {
        return;
    }
    // position->next is read only after this removal: if node already follows position, the
    // removal changes that link.
    aud_list_remove(node);
    aud_list* list = position->list;
    node->list = list;
    node->prev = position;
    node->next = position->next;
    if (position->next != nullptr) {
        position->next->prev = node;
    } else {
        list->tail = node;
    }
    position->next = node;
    ++list->count;
}
