/* Wine's <sal.h>, with the annotations of the Windows SDK's that the
   universal CRT and Microsoft's STL use and Wine's lacks. Outside code
   analysis each means nothing, so each is redefined as nothing. */
#pragma once
#include_next <sal.h>

#undef _Analysis_assume_
#undef _Analysis_noreturn_
#undef _Check_return_opt_
#undef _Field_z_
#undef _Interlocked_operand_
#undef _Notref_
#undef _Ret_notnull_
#define _Analysis_assume_(expression)
#define _Analysis_noreturn_
#define _Check_return_opt_
#define _Field_z_
#define _Interlocked_operand_
#define _Notref_
#define _Ret_notnull_

#undef _Acquires_exclusive_lock_
#undef _Acquires_lock_
#undef _Acquires_shared_lock_
#undef _Guarded_by_
#undef _Releases_exclusive_lock_
#undef _Releases_lock_
#undef _Releases_shared_lock_
#undef _Requires_lock_held_
#define _Acquires_exclusive_lock_(lock)
#define _Acquires_lock_(lock)
#define _Acquires_shared_lock_(lock)
#define _Guarded_by_(lock)
#define _Releases_exclusive_lock_(lock)
#define _Releases_lock_(lock)
#define _Releases_shared_lock_(lock)
#define _Requires_lock_held_(lock)

#undef _Inout_bytecount_
#undef _Post_equal_to_
#undef _Post_satisfies_
#undef _Post_writable_byte_size_
#undef _Pre_satisfies_
#undef _Struct_size_bytes_
#define _Inout_bytecount_(size)
#define _Post_equal_to_(expression)
#define _Post_satisfies_(condition)
#define _Post_writable_byte_size_(size)
#define _Pre_satisfies_(condition)
#define _Struct_size_bytes_(size)
