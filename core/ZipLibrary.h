#pragma once

#include <zip.h>

// The libzip calls of the program, taken from libzip when an archive is first written or read:
// libzip brings OpenSSL's libcrypto, which a program showing its main window does not need.
struct ZipLibrary
{
    decltype(&zip_open) open;
    decltype(&zip_fdopen) fdopen;
    decltype(&zip_close) close;
    decltype(&zip_discard) discard;
    decltype(&zip_strerror) strerror;
    decltype(&zip_get_error) get_error;
    decltype(&zip_error_code_zip) error_code_zip;
    decltype(&zip_error_code_system) error_code_system;
    decltype(&zip_error_init_with_code) error_init_with_code;
    decltype(&zip_error_strerror) error_strerror;
    decltype(&zip_error_fini) error_fini;
    decltype(&zip_source_file) source_file;
    decltype(&zip_source_buffer) source_buffer;
    decltype(&zip_source_free) source_free;
    decltype(&zip_file_add) file_add;
    decltype(&zip_set_file_compression) set_file_compression;
    decltype(&zip_register_progress_callback_with_state) register_progress_callback_with_state;
    decltype(&zip_register_cancel_callback_with_state) register_cancel_callback_with_state;
    decltype(&zip_get_num_entries) get_num_entries;
    decltype(&zip_get_name) get_name;
    decltype(&zip_stat_init) stat_init;
    decltype(&zip_stat_index) stat_index;
    decltype(&zip_fopen_index) fopen_index;
    decltype(&zip_fread) fread;
    decltype(&zip_fclose) fclose;

    // nullptr when libzip is not installed or lacks one of them (why goes to standard error).
    static const ZipLibrary* get();
};
