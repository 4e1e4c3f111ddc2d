#include <cerrno>

#include "driver/run.h"
#include "files/output_report.h"
#include "music/image_layout.h"
#include "report/messages.h"

const OutputTexts& bvxc_output_texts() {
    static const OutputTexts texts{
        .unresolvable = &msg::output_unresolvable,
        .overwrites_source = &msg::output_overwrites_source,
        .same_file = &msg::outputs_name_one_file,
        .another_users = &msg::output_of_another_user,
        .cant_make_beside = &msg::cant_make_beside_output,
        // The lines of each output say it was not made or not written.
        .cant_write = nullptr,
        .cant_keep_earlier = &msg::cant_keep_earlier_output,
        .no_longer_file = &msg::output_no_longer_file,
        .cant_put_in_place = &msg::cant_put_output_in_place,
    };
    return texts;
}

std::optional<OutputSet> prepare_outputs(const Invocation& invocation, Reporter& reporter,
                                         FileSystem& files) {
    Expected<OutputSet, OutputProblem> outputs =
        OutputSet::prepare(invocation.output_names(), invocation.source_names(), files);
    if (!outputs) {
        report_output_problem(reporter, outputs.error(), bvxc_output_texts());
        return std::nullopt;
    }
    // An image's name given for a source (the output name forgotten, the sources moved
    // up one place) would cost that source: an existing file is replaced only when it
    // is empty or reads as a music image. Devices and streams are written as they are.
    if (!invocation.sfx_mode() && outputs->target(0).kind == OutputTarget::Kind::regular) {
        const std::optional<std::string> earlier = outputs->earlier_bytes(0, kMaxOutputSize);
        if (!earlier || (!earlier->empty() && !reads_as_music_image(*earlier))) {
            reporter.report({outputs->target(0).name}, msg::output_not_music_image,
                            {outputs->target(0).name});
            return std::nullopt;
        }
    }
    return std::move(*outputs);
}
