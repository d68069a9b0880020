#pragma once

#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include <sqlite3.h>

namespace kes::bench {

/// The functions of SQLite or of SQLCipher. The two export the same names, so one program can have both only by loading
/// them at run time. A library stays loaded.
class TSQLiteLibrary {
public:
    explicit TSQLiteLibrary(const char* fileName) : FHandle(dlopen(fileName, RTLD_NOW | RTLD_LOCAL)) {}

private:
    template <class TFunction>
    TFunction* Find(const char* name) const {
        void* address = FHandle ? dlsym(FHandle, name) : nullptr;
        if (!address) throw std::runtime_error(dlerror());
        return reinterpret_cast<TFunction*>(address);
    }

    void* const FHandle;

public:
    decltype(&sqlite3_open) Open = Find<decltype(sqlite3_open)>("sqlite3_open");
    decltype(&sqlite3_close) Close = Find<decltype(sqlite3_close)>("sqlite3_close");
    decltype(&sqlite3_errmsg) ErrorMessage = Find<decltype(sqlite3_errmsg)>("sqlite3_errmsg");
    decltype(&sqlite3_exec) Execute = Find<decltype(sqlite3_exec)>("sqlite3_exec");
    decltype(&sqlite3_prepare_v2) Prepare = Find<decltype(sqlite3_prepare_v2)>("sqlite3_prepare_v2");
    decltype(&sqlite3_finalize) Finalize = Find<decltype(sqlite3_finalize)>("sqlite3_finalize");
    decltype(&sqlite3_bind_int) BindInteger = Find<decltype(sqlite3_bind_int)>("sqlite3_bind_int");
    decltype(&sqlite3_bind_text) BindText = Find<decltype(sqlite3_bind_text)>("sqlite3_bind_text");
    decltype(&sqlite3_bind_blob) BindBlob = Find<decltype(sqlite3_bind_blob)>("sqlite3_bind_blob");
    decltype(&sqlite3_step) Step = Find<decltype(sqlite3_step)>("sqlite3_step");
    decltype(&sqlite3_reset) Reset = Find<decltype(sqlite3_reset)>("sqlite3_reset");
    decltype(&sqlite3_column_count) ColumnCount = Find<decltype(sqlite3_column_count)>("sqlite3_column_count");
    decltype(&sqlite3_column_type) ColumnType = Find<decltype(sqlite3_column_type)>("sqlite3_column_type");
    decltype(&sqlite3_column_int64) ColumnInteger = Find<decltype(sqlite3_column_int64)>("sqlite3_column_int64");
    decltype(&sqlite3_column_blob) ColumnBytes = Find<decltype(sqlite3_column_blob)>("sqlite3_column_blob");
    decltype(&sqlite3_column_bytes) ColumnSize = Find<decltype(sqlite3_column_bytes)>("sqlite3_column_bytes");
};

}  // namespace kes::bench
