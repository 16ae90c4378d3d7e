// Intrusive doubly-linked list: every registry, queue and table of the runtime is built
// on it. A node lives inside its item and is in at most one list at a time.
#pragma once

#include <cstdint>

struct aud_list;

struct aud_list_node {
    void* item;      // the record the node is embedded in
    aud_list* list;  // the list the node is in; null when unlinked
    aud_list_node* next;
    aud_list_node* prev;
};

struct aud_list {
    uint32_t count;
    aud_list_node* head;
    aud_list_node* tail;
};

// Unlinks the node from wherever it is, then links it at the head or tail.
void aud_list_push_front(aud_list* list, aud_list_node* node);
void aud_list_push_back(aud_list* list, aud_list_node* node);

// Unlinks node and links it directly after position, in position's list (nothing when
// position is in no list or is node itself).
void aud_list_insert_after(aud_list_node* position, aud_list_node* node);

// Unlinks the node; no effect when it is in no list.
void aud_list_remove(aud_list_node* node);
