#pragma once

// FFmpeg's functions, reached through the libraries loaded when first needed: they and
// the many codec libraries they bring take longer to load than the main window takes
// to open, and most sessions never touch a video.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/avutil.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QByteArray>

namespace Av {

// clang-format off
#define LUMARO_AV_FUNCTIONS(X) \
    X(avutil, av_audio_fifo_alloc) \
    X(avutil, av_audio_fifo_free) \
    X(avutil, av_audio_fifo_read) \
    X(avutil, av_audio_fifo_size) \
    X(avutil, av_audio_fifo_write) \
    X(avutil, av_channel_layout_compare) \
    X(avutil, av_channel_layout_copy) \
    X(avutil, av_channel_layout_default) \
    X(avutil, av_channel_layout_uninit) \
    X(avutil, av_dict_free) \
    X(avutil, av_dict_set) \
    X(avutil, av_frame_alloc) \
    X(avutil, av_frame_free) \
    X(avutil, av_frame_get_buffer) \
    X(avutil, av_frame_unref) \
    X(avutil, av_freep) \
    X(avutil, av_get_bytes_per_sample) \
    X(avutil, av_log_default_callback) \
    X(avutil, av_log_set_callback) \
    X(avutil, av_log_set_level) \
    X(avutil, av_sample_fmt_is_planar) \
    X(avutil, av_samples_alloc_array_and_samples) \
    X(avutil, av_strerror) \
    X(swresample, swr_alloc_set_opts2) \
    X(swresample, swr_convert) \
    X(swresample, swr_free) \
    X(swresample, swr_get_out_samples) \
    X(swresample, swr_init) \
    X(swscale, sws_freeContext) \
    X(swscale, sws_getCachedContext) \
    X(swscale, sws_getContext) \
    X(swscale, sws_scale) \
    X(avcodec, av_packet_alloc) \
    X(avcodec, av_packet_free) \
    X(avcodec, av_packet_rescale_ts) \
    X(avcodec, av_packet_unref) \
    X(avcodec, avcodec_alloc_context3) \
    X(avcodec, avcodec_find_decoder) \
    X(avcodec, avcodec_find_encoder) \
    X(avcodec, avcodec_find_encoder_by_name) \
    X(avcodec, avcodec_free_context) \
    X(avcodec, avcodec_open2) \
    X(avcodec, avcodec_parameters_copy) \
    X(avcodec, avcodec_parameters_from_context) \
    X(avcodec, avcodec_parameters_to_context) \
    X(avcodec, avcodec_receive_frame) \
    X(avcodec, avcodec_receive_packet) \
    X(avcodec, avcodec_send_frame) \
    X(avcodec, avcodec_send_packet) \
    X(avformat, av_codec_get_id) \
    X(avformat, av_guess_format) \
    X(avformat, av_interleaved_write_frame) \
    X(avformat, av_read_frame) \
    X(avformat, av_seek_frame) \
    X(avformat, av_stream_get_side_data) \
    X(avformat, av_stream_new_side_data) \
    X(avformat, av_write_trailer) \
    X(avformat, avformat_alloc_context) \
    X(avformat, avformat_alloc_output_context2) \
    X(avformat, avformat_close_input) \
    X(avformat, avformat_find_stream_info) \
    X(avformat, avformat_free_context) \
    X(avformat, avformat_index_get_entries_count) \
    X(avformat, avformat_index_get_entry) \
    X(avformat, avformat_new_stream) \
    X(avformat, avformat_open_input) \
    X(avformat, avformat_query_codec) \
    X(avformat, avformat_write_header) \
    X(avformat, avio_closep) \
    X(avformat, avio_size) \
    X(avformat, avio_open)
// clang-format on

struct Library {
#define LUMARO_AV_POINTER(library, name) decltype(&::name) name = nullptr;
    LUMARO_AV_FUNCTIONS(LUMARO_AV_POINTER)
#undef LUMARO_AV_POINTER
};

// The file names of the five libraries, in the order they are loaded.
struct Names {
    const char *avutil;
    const char *swresample;
    const char *swscale;
    const char *avcodec;
    const char *avformat;
};

// The libraries this build was made against.
Names defaultNames();

// Loads the libraries once, from any thread; the first call pays for it. False when
// a library or one of its functions is missing: a machine without FFmpeg still runs
// the app, without its video work. Never ends the process.
bool available();

// The functions; only after available() has answered true.
const Library &lib();

// Loads other libraries than the defaults: for a test of a machine without them.
// Only before anything has loaded them.
void useNames(const Names &names);

// What could not be loaded; empty when all is there.
QByteArray loadError();

}
