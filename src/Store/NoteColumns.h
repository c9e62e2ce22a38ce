#pragma once

#include "NoteRecord.h"

#include <cstddef>
#include <string_view>
#include <tuple>

namespace pindory {

// The columns of the table notes, in the table's order, each with the field of
// NoteRecord that holds it. The SQL statements, the reading of rows and the
// recovery file's JSON all take their columns from here, so that a column is
// named once.
struct NoteColumns {
    template <typename Field> struct Column {
        std::string_view name;
        Field NoteRecord::*field;
    };

    static constexpr std::tuple all {
        Column<QString> { "id", &NoteRecord::id },
        Column<QString> { "title", &NoteRecord::title },
        Column<QByteArray> { "body_ciphertext", &NoteRecord::bodyCiphertext },
        Column<QByteArray> { "body_nonce", &NoteRecord::bodyNonce },
        Column<QString> { "color", &NoteRecord::color },
        Column<std::optional<QString>> { "font", &NoteRecord::font },
        Column<std::optional<double>> { "font_size", &NoteRecord::fontSize },
        Column<QString> { "tags_json", &NoteRecord::tagsJson },
        Column<QString> { "state", &NoteRecord::state },
        Column<bool> { "pinned", &NoteRecord::pinned },
        Column<double> { "sort_order", &NoteRecord::sortOrder },
        Column<double> { "pos_x", &NoteRecord::posX },
        Column<double> { "pos_y", &NoteRecord::posY },
        Column<double> { "width", &NoteRecord::width },
        Column<double> { "height", &NoteRecord::height },
        Column<QString> { "display_id", &NoteRecord::displayId },
        Column<std::int64_t> { "created_at", &NoteRecord::createdAt },
        Column<std::int64_t> { "updated_at", &NoteRecord::updatedAt },
        Column<std::optional<std::int64_t>> { "tombstone_at", &NoteRecord::tombstoneAt },
    };

    static constexpr int count = static_cast<int>(std::tuple_size_v<decltype(all)>);

    // Calls visit(column, index) for every column, in order; index counts from 0.
    template <typename Visit> static void forEach(Visit&& visit)
    {
        std::apply(
            [&](const auto&... column) {
                int index = 0;
                (visit(column, index++), ...);
            },
            all);
    }

    // The place of the column of that name, from 0; a name that is not a
    // column does not compile where the place is a constant.
    static constexpr int index(std::string_view name)
    {
        int found = -1;
        std::apply(
            [&](const auto&... column) {
                int place = 0;
                ((found = found < 0 && column.name == name ? place : found, ++place), ...);
            },
            all);
        if (found < 0) {
            throw "not a column of the table notes";
        }
        return found;
    }
};

} // namespace pindory
