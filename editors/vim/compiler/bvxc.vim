" Vim compiler file for bvxc: reads the records of `bvxc --messages=gnu`, with a column
" (FILE:LINE:COLUMN), with a line alone, with a file alone, and those of no file.
" Use it with `:compiler bvxc`; `:make` then runs make, as makeprg says.

if exists('current_compiler')
  finish
endif
let current_compiler = 'bvxc'

if exists(':CompilerSet') != 2
  command -nargs=* CompilerSet setlocal <args>
endif

let s:cpo_save = &cpo
set cpo&vim

CompilerSet makeprg=make
CompilerSet errorformat=%f:%l:%c:\ %t%*[^:]:\ %m,
      \%f:%l:\ %t%*[^:]:\ %m,
      \bvxc:\ %t%*[^:]:\ %m,
      \%f:\ %t%*[^:]:\ %m

let &cpo = s:cpo_save
unlet s:cpo_save
