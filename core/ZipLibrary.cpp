/*
 * Fills the table of libzip functions that the rest of the program calls instead of linking to
 * them. LibraryCalls::load is given the library's name and a callback that ties each field to the
 * symbol it stands for.
 */
#include "core/ZipLibrary.h"

#include "db/LibraryCalls.h"

const ZipLibrary* ZipLibrary::get()
{
    return LibraryCalls::load<ZipLibrary>(
        QStringLiteral("zip"), 4, [](ZipLibrary& calls, LibraryCalls& resolve) {
        // Each field has the type of the libzip function it is named after, but the symbol is a
        // plain string that the compiler cannot compare with it. A wrong pairing would compile and
        // call a function through the wrong signature, so a new field needs its own line here with
        // the exact name.
        resolve(calls.open, "zip_open");
        resolve(calls.fdopen, "zip_fdopen");
        resolve(calls.close, "zip_close");
        resolve(calls.discard, "zip_discard");
        resolve(calls.strerror, "zip_strerror");
        resolve(calls.get_error, "zip_get_error");
        resolve(calls.error_code_zip, "zip_error_code_zip");
        resolve(calls.error_code_system, "zip_error_code_system");
        resolve(calls.error_init_with_code, "zip_error_init_with_code");
        resolve(calls.error_strerror, "zip_error_strerror");
        resolve(calls.error_fini, "zip_error_fini");
        resolve(calls.source_file, "zip_source_file");
        resolve(calls.source_buffer, "zip_source_buffer");
        resolve(calls.source_free, "zip_source_free");
        resolve(calls.file_add, "zip_file_add");
        resolve(calls.set_file_compression, "zip_set_file_compression");
        resolve(calls.register_progress_callback_with_state, "zip_register_progress_callback_with_state");
        resolve(calls.register_cancel_callback_with_state, "zip_register_cancel_callback_with_state");
        resolve(calls.get_num_entries, "zip_get_num_entries");
        resolve(calls.get_name, "zip_get_name");
        resolve(calls.stat_init, "zip_stat_init");
        resolve(calls.stat_index, "zip_stat_index");
        resolve(calls.fopen_index, "zip_fopen_index");
        resolve(calls.fread, "zip_fread");
        resolve(calls.fclose, "zip_fclose");
    });
}
