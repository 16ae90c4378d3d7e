#pragma once

// A process-wide registry of constant tables by numeric id (dialog, menu and toolbar
// templates). The first table registered under an id keeps it; registering the same table
// again counts as success. Tables must outlive the registry's use of them.

#include <map>
#include <mutex>
#include <vector>

template <class Table>
class IdRegistry {
public:
    bool add(int id, const Table& table) {
        std::lock_guard lock(mutex_);
        const auto [it, inserted] = tables_.emplace(id, &table);
        return inserted || it->second == &table;
    }

    const Table* find(int id) const {
        std::lock_guard lock(mutex_);
        const auto it = tables_.find(id);
        return it == tables_.end() ? nullptr : it->second;
    }

    // Every table, in id order.
    std::vector<const Table*> all() const {
        std::lock_guard lock(mutex_);
        std::vector<const Table*> tables;
        for (const auto& [id, table] : tables_) {
            tables.push_back(table);
        }
        return tables;
    }

private:
    mutable std::mutex mutex_;
    std::map<int, const Table*> tables_;
};
