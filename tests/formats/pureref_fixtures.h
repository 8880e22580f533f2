// PureRef boards made in memory for the import and export tests: a database with the tables
// PureRef writes, filled row by row, serialised and wrapped.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "formats/pureref_values.h"
#include "formats/pureref_wrapping.h"
#include "media/picture/picture_fixtures.h"
#include "media/picture/png_encode.h"

namespace pinwall::test {

class PurBoard {
public:
    PurBoard() {
        sqlite3_open(":memory:", &db_);
        Exec(
            "CREATE TABLE items (parent INTEGER, id INTEGER PRIMARY KEY, name TEXT, transform BLOB, z REAL,"
            " opacity REAL);"
            "CREATE TABLE images (id INTEGER PRIMARY KEY, data BLOB, width INTEGER, height INTEGER, source TEXT);"
            "CREATE TABLE items_images (id INTEGER PRIMARY KEY, image INTEGER, image_transform BLOB,"
            " image_bounds BLOB);"
            "CREATE TABLE items_notes (id INTEGER PRIMARY KEY, text TEXT, background_color TEXT, text_color TEXT,"
            " fixed_size TEXT);"
            "CREATE TABLE items_drawings (id INTEGER PRIMARY KEY, strokes BLOB);");
    }
    ~PurBoard() { sqlite3_close(db_); }
    PurBoard(const PurBoard&) = delete;
    PurBoard& operator=(const PurBoard&) = delete;

    // Returns void because ASSERT_EQ needs it. A failure leaves only this method, and the calling
    // test runs on.
    void Exec(const std::string& sql) {
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    }

    void Item(int64_t id, std::optional<int64_t> parent, const PurTransform& t, double z, double opacity = 1,
              const std::string& name = "") {
        Run("INSERT INTO items (parent, id, name, transform, z, opacity) VALUES (?, ?, ?, ?, ?, ?)",
            [&](sqlite3_stmt* s) {
                // No parent is stored as NULL, not as 0. Parameter numbers start at 1 and follow
                // the order of the question marks.
                if (parent)
                    sqlite3_bind_int64(s, 1, *parent);
                else
                    sqlite3_bind_null(s, 1);
                sqlite3_bind_int64(s, 2, id);
                sqlite3_bind_text(s, 3, name.c_str(), -1, SQLITE_TRANSIENT);
                // The encoded bytes are a temporary; this works because Blob has SQLite copy them.
                Blob(s, 4, EncodeTransform(t));
                sqlite3_bind_double(s, 5, z);
                sqlite3_bind_double(s, 6, opacity);
            });
    }
    void Image(int64_t id, const std::vector<uint8_t>& data, const std::string& source = "") {
        // Width and height are not given and stay NULL.
        Run("INSERT INTO images (id, data, source) VALUES (?, ?, ?)", [&](sqlite3_stmt* s) {
            sqlite3_bind_int64(s, 1, id);
            if (data.empty())
                sqlite3_bind_null(s, 2);
            else
                Blob(s, 2, data);
            sqlite3_bind_text(s, 3, source.c_str(), -1, SQLITE_TRANSIENT);
        });
    }
    // An empty transform or bounds leaves the column NULL.
    void Picture(int64_t id, int64_t image, const std::vector<uint8_t>& transform = {},
                 const std::vector<uint8_t>& bounds = {}) {
        Run("INSERT INTO items_images (id, image, image_transform, image_bounds) VALUES (?, ?, ?, ?)",
            [&](sqlite3_stmt* s) {
                sqlite3_bind_int64(s, 1, id);
                sqlite3_bind_int64(s, 2, image);
                Blob(s, 3, transform);
                // Stored as text, the way PureRef keeps most values.
                const std::string text = TextFromBlob(bounds);
                if (bounds.empty())
                    sqlite3_bind_null(s, 4);
                else
                    sqlite3_bind_text(s, 4, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            });
    }
    void Note(int64_t id, const std::string& html, const std::string& background, const std::string& ink,
              const std::vector<uint8_t>& size = {}) {
        Run("INSERT INTO items_notes (id, text, background_color, text_color, fixed_size) VALUES (?, ?, ?, ?, ?)",
            [&](sqlite3_stmt* s) {
                sqlite3_bind_int64(s, 1, id);
                sqlite3_bind_text(s, 2, html.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(s, 3, background.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(s, 4, ink.c_str(), -1, SQLITE_TRANSIENT);
                Blob(s, 5, size);
            });
    }
    void Drawing(int64_t id, const std::vector<PurStroke>& strokes) {
        Run("INSERT INTO items_drawings (id, strokes) VALUES (?, ?)", [&](sqlite3_stmt* s) {
            sqlite3_bind_int64(s, 1, id);
            Blob(s, 2, EncodeStrokeList(strokes));
        });
    }

    // Can be called more than once: the database stays open, and each call gives the rows added so
    // far, wrapped with an empty thumbnail.
    std::vector<uint8_t> File() {
        sqlite3_int64 size = 0;
        unsigned char* bytes = sqlite3_serialize(db_, "main", &size, 0);
        std::vector<uint8_t> database(bytes, bytes + size);
        // SQLite allocated the serialised copy, so it is released here once the vector holds the
        // bytes.
        sqlite3_free(bytes);
        return WrapPureRef(database, {});
    }

private:
    // Prepares the statement, lets bind fill in the values, then steps once. The statement must
    // return no rows, since anything but SQLITE_DONE fails.
    template <typename Bind>
    void Run(const char* sql, Bind bind) {
        sqlite3_stmt* s = nullptr;
        // Stops before bind when the SQL does not compile, as there would be no statement to bind
        // to.
        ASSERT_EQ(sqlite3_prepare_v2(db_, sql, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        bind(s);
        // EXPECT and not ASSERT, so the finalize below still runs after a failed insert; an open
        // statement would keep sqlite3_close from closing the database.
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE) << sqlite3_errmsg(db_);
        sqlite3_finalize(s);
    }
    // An empty vector becomes NULL and not a blob of length zero, which is how callers leave a
    // column unset.
    static void Blob(sqlite3_stmt* s, int i, const std::vector<uint8_t>& bytes) {
        if (bytes.empty())
            sqlite3_bind_null(s, i);
        else
            sqlite3_bind_blob(s, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }

    sqlite3* db_ = nullptr;
};

// One flat colour; shade sets its red channel, so two pictures of the same size can still differ
// in their bytes.
inline std::vector<uint8_t> SmallPng(int width, int height, uint8_t shade = 200) {
    return EncodePng(SolidImage(width, height, {shade, 40, 90, 255}));
}

// The unwrapped database of a file opened read-only; the caller closes it.
inline sqlite3* OpenDatabase(std::vector<uint8_t>& database) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    // SQLite reads the vector's memory in place and does not free it, so the vector must outlive
    // the connection and keep its size. The length is passed twice, as content and as capacity,
    // which leaves no room to grow.
    sqlite3_deserialize(db, "main", database.data(), static_cast<sqlite3_int64>(database.size()),
                        static_cast<sqlite3_int64>(database.size()), SQLITE_DESERIALIZE_READONLY);
    return db;
}

}  // namespace pinwall::test
