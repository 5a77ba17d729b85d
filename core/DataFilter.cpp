/*
 * Reduces the range forms to the virtual cursor form, so a derived filter need override only that
 * one. Cursors made here are local, and their progress ends with the call.
 */
#include "core/DataFilter.h"

const DataFilter DataFilter::copy;

void DataFilter::operator()(ConstBuffer &in, Buffer &out) const {
    out << in;
}

void DataFilter::operator()(ConstData in, Data out) const {
    if (in.Empty() || out.Empty())
        return;
    ConstBuffer from(in);
    Buffer to(out);
    (*this)(from, to);
}

void DataFilter::operator()(ConstBuffer &in, Data out) const {
    if (out.Empty())
        return;
    Buffer to(out);
    (*this)(in, to);
}

void DataFilter::operator()(ConstData in, Buffer &out) const {
    if (in.Empty())
        return;
    ConstBuffer from(in);
    (*this)(from, out);
}
